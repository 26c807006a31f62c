// A window that plays the frames of one animation by time: each frame's
// picture (layer 0) becomes the window's look, one frame step per frame
// delay, from a first to a last frame (backwards when the last is before
// the first), optionally there and back. The mouse passes through it.
#pragma once

#include "frontend/mirthwick_dialog.h"

#include <string>

class KGfxAnimation;

class AnimWindow : public CMirthwickDialog {
    DECLARE_DYNCREATE(AnimWindow)
public:
    ~AnimWindow() override;

    // Runs the frame steps, then draws the look.
    void Draw(KGfxSurface& surface) override;
    // Asks for a draw every frame while it plays, so that the steps run, and
    // once after a frame was shown otherwise; a still animation is not
    // drawn again.
    void Animate() override;
    bool HitTest(i32 x, i32 y) override;
    // Gives the animation back, then the screen base's destruction.
    void OnDestroy() override;

    virtual bool IsPlaying() const { return m_playing != 0; }
    // Gives the animation back and clears the look.
    virtual void Release();
    // The animation of the resource id; the current frame is kept.
    virtual void SetAnimation(std::string resourceId);
    // From from to to (-1: the first, -1: the last frame); ignored while
    // playing. A run without a picture to show (the animation or its
    // pictures missing or damaged) ends at once, logged once naming the file.
    virtual void Play(i32 from, i32 to);
    virtual void Stop();
    virtual void Rewind();
    // The current frame's picture as the look.
    virtual void ShowFrame();
    // Told 0 when a run starts and 1 when it stops with the window kept.
    virtual void OnPlayNotify(int stopped) { (void)stopped; }
    virtual void PlayThereAndBack(i32 from, i32 to);

    void SetFrameDelay(u32 ms) { m_frameDelay = ms; }
    // A frame of the animation other than the current one becomes current.
    void SetFrame(i32 frame, bool redraw);
    i32 FrameCount() const;
    // Why frames from .. to have nothing to show, naming the package at
    // fault; "" when one of them has a picture.
    std::string WhyNothingToPlay(i32 from, i32 to) const;

    KGfxAnimation* m_animation = nullptr;
    u32 m_lastStep = 0;
    u8 m_playing = 0;
    i32 m_frame = 0;
    u8 m_keepVisible = 1;
    i32 m_from = 0;
    i32 m_to = 0;
    u8 m_return = 0;
    u32 m_frameDelay = 100;
    // A frame was shown since the last draw.
    u8 m_frameShown = 1;
    std::string m_resourceId;
    bool m_saidNothingToPlay = false;
};
