// The game's button: a picture or animation and a sound for each state,
// focus that follows the mouse (the button under the pointer takes the
// keyboard focus, and its look follows the focus), and a press that is told
// to the owner by the per-frame step rather than at once: a pressed look
// that is an animation plays to its last frame first.
//
// The button holds one reference to the picture or animation of each state
// visual that it set, and gives each back when the visual is replaced or
// the button goes.
#pragma once

#include "framework/gui_button.h"

#include <string>

struct AudSample;
struct KGuiControlTemplate;

constexpr int kButtonStates = 5;  // states 0 to 3, and 4 for all four

class MirthwickBtn : public KGuiButton {
    DECLARE_DYNCREATE(MirthwickBtn)
public:
    MirthwickBtn();
    // Stops the states' sounds and gives back the pictures it holds.
    ~MirthwickBtn() override;

    // The look of a state (0 to 3, or 4 for all four) from a resource id:
    // "stem:Iname" a picture, "stem:Aname" an animation (an empty id keeps
    // the look), and its sound from a sound name ("guisound\rollover"; an
    // empty name keeps the sound).
    void SetState(int state, std::string resourceId, std::string soundName);
    void Click();
    // x, y in client coordinates: an opaque pixel of the hit-test state's
    // run-length picture.
    bool HitTestPixel(i32 x, i32 y);
    // The looks of a BUTTON of the dialog script: the frames of the
    // template's animation, one per state.
    virtual void TakeTemplateLooks(const KGuiControlTemplate& control);

    void Animate() override;
    bool HitTest(i32 x, i32 y) override;
    void OnMouseLeave(KGuiWindow* newHover) override;
    void OnMouseEnter(KGuiWindow* oldHover) override;
    // Drops a pending press, stops the sounds and gives the pictures back.
    void OnDestroy() override;
    void OnKillFocus(KGuiWindow* newFocus) override;
    void OnSetFocus(KGuiWindow* oldFocus) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;
    void OnLButtonUp(u32 flags, i32 x, i32 y) override;
    void OnMouseMove(u32 flags, i32 x, i32 y) override;

    u32 m_hitTestMode = 0;   // 0 the window rectangle, 1 an opaque pixel
    u32 m_hitTestState = 0;  // whose picture the pixel test uses
    AudSample* m_sound[kButtonStates] = {};
    i32 m_channel[kButtonStates] = {-1, -1, -1, -1, -1};
    u8 m_pendingPress = 0;

protected:
    // Sets a state's visual to a picture or animation that the caller took
    // one reference to; the reference is given back with the visual.
    void HoldVisual(int state, CObject* resource, bool frameFollowsState);
    void ReleaseVisual(int state);
    void PlayStateSound(int state);
    void StopStateSound(int state);

private:
    // The picture or animation behind each state visual that this button
    // set, one reference each.
    CObject* m_held[4] = {};
};
