/*
 * Draws a window's look from an image, an animation or a frame object, asking the window for no
 * more than its state and rectangles. For a running animation, Update picks the frame from the
 * clock and Draw shows the frame picked last, so it moves only while Update is called; the button
 * variant draws the frame of the window's state instead. Images and animations are borrowed and
 * may be null, which gives a size of 0 and draws nothing.
 */
#include "framework/gui_element.h"

#include "framework/animation.h"
#include "framework/gui_window.h"
#include "framework/image.h"
#include "framework/manager.h"
#include "framework/surface.h"
#include "platform/input.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(KGuiElement, CObject)
IMPLEMENT_DYNCREATE(KGuiElementImage, KGuiElement)
IMPLEMENT_DYNCREATE(KGuiElementAnimation, KGuiElement)
IMPLEMENT_DYNCREATE(KGuiElementAnimationButton, KGuiElementAnimation)
IMPLEMENT_DYNCREATE(KGuiElementFrame, KGuiElement)

u32 (*KGuiTickCount)() = winGetTimeMs;

namespace {

// Capped, so that an unsigned size beyond the range of i32 does not turn negative.
i32 sizeOf(u32 v) { return static_cast<i32>(std::min<u32>(v, INT32_MAX)); }

}  // namespace

i32 KGuiElementImage::GetWidth() const { return m_image ? sizeOf(m_image->m_header.frameWidth) : 0; }

i32 KGuiElementImage::GetHeight() const { return m_image ? sizeOf(m_image->m_header.frameHeight) : 0; }

void KGuiElementImage::Draw(KGfxSurface& surface, KGuiWindow* window, i32 x, i32 y)
{
    if (!m_image)
        return;
    const i32 w = GetWidth(), h = GetHeight();
    switch (m_mode) {
    case KGUI_IMAGE_TILE: {
        // A picture of no size has nothing to tile with.
        if (w <= 0 || h <= 0)
            return;
        RECT clip;
        surface.GetClipRect(&clip);
        // Floored, so that a clip that starts left of or above 0 is covered too.
        auto floorTo = [](i64 v, i64 step) -> i64 { return v >= 0 ? v / step * step : -((-v + step - 1) / step * step); };
        // The grid is anchored at drawing coordinate 0, not at the clip, so separately repainted
        // parts line up. With tiles of 16, a clip from 20 starts at 16 and one from -5 starts at
        // -16. The 64-bit counters cannot overflow on the last step.
        for (i64 ty = floorTo(clip.top, h); ty < clip.bottom; ty += h)
            for (i64 tx = floorTo(clip.left, w); tx < clip.right; tx += w)
                m_image->Draw(surface, static_cast<i32>(tx), static_cast<i32>(ty), -1, -1, 0, 0, m_drawFlags, m_colourKey);
        break;
    }
    case KGUI_IMAGE_CENTRE: {
        if (!window)
            return;
        RECT client;
        window->GetClientSize(&client);
        // An image larger than the client area gets a negative offset and loses about as much on
        // either side: 130 in 100 starts at -15.
        m_image->Draw(surface, (client.right - w) / 2, (client.bottom - h) / 2, -1, -1, 0, 0, m_drawFlags, m_colourKey);
        break;
    }
    default: m_image->Draw(surface, x, y, -1, -1, 0, 0, m_drawFlags, m_colourKey); break;
    }
}

i32 KGuiElementAnimation::GetWidth() const { return m_animation ? m_animation->m_header.width : 0; }

i32 KGuiElementAnimation::GetHeight() const { return m_animation ? m_animation->m_header.height : 0; }

u32 KGuiElementAnimation::Start(u32 time)
{
    // The current frame is kept; SetAnimation is what goes back to frame 0.
    m_running = 1;
    m_startTime = time ? time : KGuiTickCount();
    return m_startTime;
}

void KGuiElementAnimation::SetAnimation(KGfxAnimation* animation)
{
    m_animation = animation;
    m_frame = 0;
}

void KGuiElementAnimation::LoadAnimation(const char* resourceId)
{
    // Without a manager or an id the earlier animation is dropped, not kept.
    SetAnimation(theKGManager && resourceId ? theKGManager->GetAnimation(resourceId) : nullptr);
}

void KGuiElementAnimation::Update(KGuiWindow* window)
{
    if (!m_running || !m_animation || !m_animation->m_header.fps)
        return;
    const u32 frameTime = 1000u / m_animation->m_header.fps;
    const u32 elapsed = (KGuiTickCount() - m_startTime) / frameTime;
    if (!elapsed)
        return;
    // An animation without frames stays on frame 0 rather than dividing by
    // its frame count.
    const u32 frames = static_cast<u32>(std::max(m_animation->FrameCount(), 0));
    // elapsed is reduced before the addition so that the sum cannot wrap. Frame 6 of 8 with 11
    // frames elapsed gives 6 + 3 = 9, which is frame 1.
    m_frame = frames ? static_cast<i32>((static_cast<u32>(m_frame) + elapsed % frames) % frames) : 0;
    // Moves on by whole frames, leaving the rest for the next call. At 10 frames a second, 250 ms
    // advance 2 frames and the start by 200, so 50 ms still count.
    m_startTime += elapsed * frameTime;
    if (window)
        window->Invalidate();
}

void KGuiElementAnimation::DrawFrame(KGfxSurface& surface, i32 frame, i32 x, i32 y) const
{
    if (!m_animation)
        return;
    // Later layers are drawn over earlier ones.
    for (int layer = 0; layer < m_animation->LayerCount(); ++layer) {
        const KGfxAnimCell cell = m_animation->GetCell(layer, frame);
        // An empty cell, or one that names no image of the table, shows nothing.
        if (cell.image == ANIM_NO_IMAGE || cell.image >= m_animation->ImageCount())
            continue;
        if (KGfxImage* image = m_animation->GetImage(cell.image))
            image->Draw(surface, x + cell.x, y + cell.y, -1, -1, 0, 0, 0, 0);
    }
}

void KGuiElementAnimation::Draw(KGfxSurface& surface, KGuiWindow*, i32 x, i32 y) { DrawFrame(surface, m_frame, x, y); }

void KGuiElementAnimationButton::Draw(KGfxSurface& surface, KGuiWindow* window, i32 x, i32 y)
{
    if (!m_animation)
        return;
    i32 frame = window ? window->m_state : 0;
    if (frame < 0 || frame > m_animation->FrameCount() - 1)
        frame = 0;
    DrawFrame(surface, frame, x, y);
}

KGuiElementFrame::~KGuiElementFrame()
{
    if (m_ownsFrame)
        delete m_frame;
}

void KGuiElementFrame::GetBorderSize(KGfxSize& size) const
{
    if (m_frame)
        m_frame->GetBorder(size);
    else
        size = {};
}

void KGuiElementFrame::SetBorderSize(const KGfxSize& size)
{
    if (m_frame)
        m_frame->SetBorder(size);
}

void KGuiElementFrame::Draw(KGfxSurface& surface, KGuiWindow* window, i32, i32)
{
    if (!m_frame || !window)
        return;
    // Drawing coordinates are the window's client coordinates: its whole
    // rectangle starts at the frame's negative offset.
    const RECT& wr = window->m_windowRect;
    // With the window from x = 100 to 200 and its client area starting at 104, the frame is drawn
    // from -4 to 96.
    const RECT& cr = window->m_clientRect;
    m_frame->Draw(surface, window->m_state, wr.left - cr.left, wr.top - cr.top, wr.right - cr.left, wr.bottom - cr.top);
}

void KGuiElementFrame::SetFill(u32 fillColour, bool withBorder, u32 borderColour)
{
    auto* fill = new KGfxFillFrame;
    fill->Setup(fillColour, withBorder, borderColour);
    SetFrame(fill, true);
}

void KGuiElementFrame::SetFrame(KGfxFrame* frame, bool owned)
{
    // Setting the same frame again must not delete it, as it is stored again below; then just the
    // ownership changes.
    if (m_ownsFrame && frame != m_frame)
        delete m_frame;
    m_frame = frame;
    m_ownsFrame = owned ? 1 : 0;
}
