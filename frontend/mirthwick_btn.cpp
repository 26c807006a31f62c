/*
 * Implements a button that has a look and a sound for each state and tells its owner of a press
 * from Animate rather than from the input handler. A mouse release or key leads to Click, which
 * sets m_pendingPress and starts the pressed look and sound; Animate then sends WM_COMMAND, and
 * the mouse handlers ignore input while the flag is set. The highlight follows the focus, which
 * the mouse takes on entering. Each look's resource is held in m_held as one reference, which
 * ReleaseVisual gives back.
 */
#include "frontend/mirthwick_btn.h"

#include "engine/sound_channels.h"
#include "framework/animation.h"
#include "framework/dialog_store.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/image.h"
#include "framework/image_record.h"
#include "framework/resource_manager.h"
#include "frontend/gui_resources.h"

#include <algorithm>
#include <cctype>

IMPLEMENT_DYNCREATE(MirthwickBtn, KGuiButton)

namespace {

// The speed of a pressed look that is an animation.
constexpr u8 kPressedAnimationFps = 10;

std::string lowerCase(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A visual that runs an animation on its own clock; a visual whose frame
// follows the button's state is not one.
KGuiElementAnimation* runningAnimation(KGuiElement* visual)
{
    // The class has to match exactly; a dynamic_cast would also accept classes derived from
    // KGuiElementAnimation.
    return visual && visual->GetRuntimeClass() == RUNTIME_CLASS(KGuiElementAnimation)
               ? static_cast<KGuiElementAnimation*>(visual)
               : nullptr;
}

}  // namespace

MirthwickBtn::MirthwickBtn() = default;

// Covers a button that goes away without OnDestroy. After OnDestroy both loops find nothing left,
// since stopped channels are -1 and released looks are null.
MirthwickBtn::~MirthwickBtn()
{
    for (int state = 0; state < kButtonStates; ++state)
        StopStateSound(state);
    for (int state = 0; state < 4; ++state)
        ReleaseVisual(state);
}

void MirthwickBtn::ReleaseVisual(int state)
{
    CObject* held = m_held[state];
    if (!held)
        return;
    m_held[state] = nullptr;
    // The visual goes first, so that nothing shows a picture given back.
    SetElement(state, nullptr, false);
    ReleaseResource(held);
}

// Takes over the caller's reference: it is either kept in m_held or given back before returning.
// The look held before is released first, and a null resource ends in the last branch as an empty
// look.
void MirthwickBtn::HoldVisual(int state, CObject* resource, bool frameFollowsState)
{
    ReleaseVisual(state);
    if (auto* image = dynamic_cast<KGfxImage*>(resource)) {
        SetImageElementFromImage(state, image);
    } else if (auto* animation = dynamic_cast<KGfxAnimation*>(resource)) {
        if (frameFollowsState)
            SetAnimButtonElementFromAnim(state, animation);
        else
            SetAnimationElementFromAnim(state, animation);
    } else {
        // Nothing of a kind the button can show: an empty look.
        SetImageElementFromImage(state, nullptr);
        ReleaseResource(resource);
        // Returning here keeps the released resource out of m_held, from where it would be given
        // back a second time.
        return;
    }
    m_held[state] = resource;
}

void MirthwickBtn::SetState(int state, std::string resourceId, std::string soundName)
{
    if (state < 0 || state >= kButtonStates)
        return;
    if (!resourceId.empty()) {
        resourceId = lowerCase(resourceId);
        const size_t colon = resourceId.find(':');
        // "lever:Isingle" gives 'i' after lower-casing. An id with no colon, or with nothing after
        // it, gives '\0', which matches neither kind, so the looks stay as they were.
        const char type = colon != std::string::npos && colon + 1 < resourceId.size() ? resourceId[colon + 1] : '\0';
        AppKorvex* resources = GuiResources();
        // State 4 sets all four looks, each with its own reference.
        const int first = state == 4 ? 0 : state, last = state == 4 ? 3 : state;
        for (int s = first; s <= last; ++s) {
            CObject* resource = nullptr;
            if (resources && type == 'i')
                resource = resources->GetImage(resourceId.c_str());
            else if (resources && type == 'a')
                resource = resources->GetAnimation(resourceId.c_str());
            else
                continue;
            HoldVisual(s, resource, false);
        }
    }
    // An empty name keeps the sound already set. For state 4 the sound goes to entry 4 alone,
    // unlike the looks, which are set for states 0 to 3.
    if (!soundName.empty())
        m_sound[state] = FindGuiSound(soundName.c_str());
    Invalidate();
}

// The animation is fetched anew for each state, because each entry of m_held later gives back a
// reference of its own.
void MirthwickBtn::TakeTemplateLooks(const KGuiControlTemplate& control)
{
    if (control.type != KGUI_CONTROL_BUTTON)
        return;
    AppKorvex* resources = GuiResources();
    if (!resources || control.text.empty())
        return;
    // The four looks are the frames 0 to 3 of one animation.
    for (int state = 0; state < 4; ++state)
        if (KGfxAnimation* animation = resources->GetAnimation(control.text.c_str()))
            HoldVisual(state, animation, true);
    SizeToContent();
}

void MirthwickBtn::PlayStateSound(int state)
{
    if (m_sound[state])
        m_channel[state] = PlayGuiSound(m_sound[state]);
}

void MirthwickBtn::StopStateSound(int state)
{
    // -1 means that no channel is held. Resetting it makes a second call harmless, and keeps it
    // from stopping a channel that may by then carry another sound.
    if (m_channel[state] != -1) {
        StopChannel(m_channel[state]);
        m_channel[state] = -1;
    }
}

void MirthwickBtn::Click()
{
    m_pendingPress = 1;
    StopStateSound(KGUI_STATE_HOVER);
    if (m_type == KGUI_PUSH_BUTTON) {
        KGuiButton::SetState(KGUI_STATE_PRESSED);
        Invalidate();
    } else if (m_type == KGUI_TOGGLE_BUTTON) {
        // A toggle shows its hover look when switched off, as it is still the current button. It
        // returns before the pressed animation and sound, but m_pendingPress is already set, so
        // the owner still gets its command.
        SetCheck(m_check ? 0 : 1);
        if (!m_check) {
            KGuiButton::SetState(KGUI_STATE_HOVER);
            Invalidate();
        }
        return;
    }
    if (KGuiElementAnimation* pressed = runningAnimation(GetElement(KGUI_STATE_PRESSED)); pressed) {
        if (pressed->m_animation)
            pressed->m_animation->m_header.fps = kPressedAnimationFps;
        // Starting from frame 0 lets Animate recognise the end of this press by the last frame.
        pressed->Start(0);
    }
    PlayStateSound(KGUI_STATE_PRESSED);
}

void MirthwickBtn::Animate()
{
    // The flag is settled before the command is sent, because the button may be destroyed by the
    // time SendMessage returns. A pressed look that does not run on its own clock clears it at
    // once; an animation of 5 frames clears it at frame 4.
    if (m_pendingPress) {
        KGuiElement* visual = GetElement(KGUI_STATE_PRESSED);
        KGuiElementAnimation* pressed = runningAnimation(visual);
        if (!pressed)
            m_pendingPress = 0;
        else if (pressed->m_animation && pressed->m_frame == pressed->m_animation->FrameCount() - 1)
            m_pendingPress = 0;
        if (theKGuiDesktop) {
            theKGuiDesktop->ReleaseCapture();
            theKGuiDesktop->SetFocus(this);
            // The id is cut to its low 16 bits, which is the part the screens read with LoWord;
            // the high word stays 0.
            theKGuiDesktop->SendMessage(m_owner, WM_COMMAND, static_cast<WPARAM>(static_cast<u32>(m_id) & 0xFFFFu),
                                        reinterpret_cast<LPARAM>(this));
        }
        // The command may have closed the screen and this button with it.
        if (m_destroyed)
            return;
    }
    KGuiWindow::Animate();
}

bool MirthwickBtn::HitTest(i32 x, i32 y)
{
    // Mode 0 accepts the whole window, mode 1 only solid pixels, and any other mode nothing. The
    // point comes in screen coordinates, while HitTestPixel wants client ones.
    if (m_hitTestMode == 0)
        return KGuiWindow::HitTest(x, y);
    if (m_hitTestMode != 1 || !KGuiWindow::HitTest(x, y))
        return false;
    POINT p{x, y};
    ScreenToClientPoint(&p);
    return HitTestPixel(p.x, p.y);
}

bool MirthwickBtn::HitTestPixel(i32 x, i32 y)
{
    if (m_hitTestState >= 4)
        return false;
    // Only an encoded picture can be hit. A look that is no image, has no pixels or is flagged
    // plain counts as a miss.
    auto* visual = dynamic_cast<KGuiElementImage*>(GetElement(static_cast<int>(m_hitTestState)));
    const KGfxImage* image = visual ? visual->m_image : nullptr;
    if (!image || !image->m_pixels || (image->m_header.flags & KGFX_IMAGE_PLAIN))
        return false;
    x -= image->m_header.offsetX;
    y -= image->m_header.offsetY;
    if (x < 0 || y < 0 || static_cast<u32>(x) >= image->m_header.width || static_cast<u32>(y) >= image->m_header.height)
        return false;
    // Every step stays inside the picture's data, whatever its codes say.
    const u8* code = image->m_pixels;
    const u8* end = code + image->m_header.dataSize;
    const u64 pixelBytes = image->m_bytesPerPixel;
    // A row is a series of codes. One whose low seven bits are 0 ends the row; 1 to 0x7F is that
    // many solid pixels, with their data following; 0x81 to 0xFF is the code less 0x80 in
    // transparent pixels, with no data.
    auto isRowEnd = [](u8 c) { return (c & 0x7F) == 0; };
    // Rows differ in length and have no index, so those above the wanted one are walked code by
    // code.
    for (i32 row = 0; row < y; ++row) {
        for (;;) {
            if (code >= end)
                return false;
            const u8 c = *code++;
            if (isRowEnd(c))
                break;
            if (c < 0x80) {
                const u64 skip = u64{c} * pixelBytes;
                // The length is compared with what remains before the pointer moves, since even
                // forming a pointer beyond the end is undefined.
                if (skip > static_cast<u64>(end - code))
                    return false;
                code += skip;
            }
        }
    }
    // Counts the pixels still to pass in the row. With codes 0x83 and 0x02, x = 4 goes to 1 and
    // then to -1 inside the solid run, a hit; x = 2 goes to -1 in the transparent run, a miss.
    i64 left = x;
    while (code < end) {
        const u8 c = *code++;
        if (isRowEnd(c))
            return false;
        if (c < 0x80) {
            left -= c;
            if (left < 0)
                return true;
            const u64 skip = u64{c} * pixelBytes;
            if (skip > static_cast<u64>(end - code))
                return false;
            code += skip;
        } else {
            left -= c - 0x80;
            if (left < 0)
                return false;
        }
    }
    return false;
}

// Leaving changes nothing: the button stays highlighted until the focus moves on.
void MirthwickBtn::OnMouseLeave(KGuiWindow*) {}

void MirthwickBtn::OnMouseEnter(KGuiWindow* oldHover)
{
    if (m_pendingPress)
        return;
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
    KGuiButton::OnMouseEnter(oldHover);
}

void MirthwickBtn::OnMouseMove(u32, i32 x, i32 y)
{
    if (m_pendingPress || !theKGuiDesktop)
        return;
    POINT p{x, y};
    ClientToScreenPoint(&p);
    // Over a transparent part the hover is cleared, although the pointer is still within the
    // window's rectangle.
    theKGuiDesktop->SetHover(HitTest(p.x, p.y) ? this : nullptr);
}

void MirthwickBtn::OnSetFocus(KGuiWindow* oldFocus)
{
    PlayStateSound(KGUI_STATE_HOVER);
    KGuiButton::SetState(KGUI_STATE_HOVER);
    Invalidate();
    if (theKGuiDesktop)
        theKGuiDesktop->SetHover(nullptr);
    KGuiButton::OnSetFocus(oldFocus);
}

void MirthwickBtn::OnKillFocus(KGuiWindow* newFocus)
{
    StopStateSound(KGUI_STATE_HOVER);
    // A toggle that is checked keeps its pressed look without the focus; every other button
    // returns to normal.
    KGuiButton::SetState(m_type == KGUI_TOGGLE_BUTTON && m_check ? KGUI_STATE_PRESSED : KGUI_STATE_NORMAL);
    Invalidate();
    KGuiButton::OnKillFocus(newFocus);
}

void MirthwickBtn::OnLButtonDown(u32 flags, i32 x, i32 y)
{
    if (!m_pendingPress)
        KGuiButton::OnLButtonDown(flags, x, y);
}

void MirthwickBtn::OnLButtonUp(u32, i32 x, i32 y)
{
    if (m_pendingPress)
        return;
    POINT p{x, y};
    ClientToScreenPoint(&p);
    // A release on the button presses it, and the capture stays until Animate lets it go. A
    // release elsewhere drops the capture at once and only takes the focus.
    if (HitTest(p.x, p.y)) {
        Click();
    } else if (theKGuiDesktop) {
        theKGuiDesktop->ReleaseCapture();
        theKGuiDesktop->SetFocus(this);
    }
}

void MirthwickBtn::OnKeyUp(u32 key, u32 repeat, u32 flags)
{
    if (key == VK_RETURN || key == VK_SPACE)
        Click();
    else
        KGuiButton::OnKeyUp(key, repeat, flags);
}

void MirthwickBtn::OnDestroy()
{
    // With the flag cleared, a later Animate cannot send the owner a command from a destroyed
    // button.
    m_pendingPress = 0;
    if (theKGuiDesktop)
        theKGuiDesktop->ReleaseCapture();
    // What it holds goes back now, while the screen's packages are loaded.
    for (int state = 0; state < kButtonStates; ++state)
        StopStateSound(state);
    for (int state = 0; state < 4; ++state)
        ReleaseVisual(state);
    KGuiButton::OnDestroy();
}
