/*
 * Moves a thumb along a track and turns keys, clicks and drags into position changes reported to
 * the owner. The public setters and getters send trackbar messages through the desktop to the
 * slider itself, so after creation WindowProc is where range, position and step sizes change.
 * Input handlers set the position first and notify the owner second. Drawing, hit tests and drags
 * share m_channel, the span the thumb's centre can travel.
 */
#include "framework/gui_slider.h"

#include "framework/gui_desktop.h"
#include "framework/gui_element.h"

#include <algorithm>
#include <utility>

IMPLEMENT_DYNCREATE(KGuiSliderCtrl, KGuiWindow)

namespace {

bool unsupported(u32 msg)
{
    return msg == TBM_BASE + 0x03 || msg == TBM_BASE + 0x04 || (msg >= TBM_BASE + 0x09 && msg <= TBM_BASE + 0x0C) ||
           (msg >= TBM_BASE + 0x0E && msg <= TBM_BASE + 0x13) || msg == TBM_BASE + 0x1B;
}

}  // namespace

KGuiSliderCtrl::~KGuiSliderCtrl()
{
    if (m_ownsThumb)
        delete m_thumb;
}

i32 KGuiSliderCtrl::ThumbWidth() const { return m_thumb ? std::max(0, m_thumb->GetWidth()) : 0; }

i32 KGuiSliderCtrl::ThumbHeight() const { return m_thumb ? std::max(0, m_thumb->GetHeight()) : 0; }

void KGuiSliderCtrl::UpdateChannel()
{
    // The channel loses half a thumb at each end, so that the thumb's centre, not its edge, runs
    // from end to end. A client 200 wide with a thumb 20 wide gives a channel from 10 to 190.
    GetClientSize(&m_channel);
    if (Vertical()) {
        m_channel.top += ThumbHeight() / 2;
        m_channel.bottom -= ThumbHeight() / 2;
    } else {
        m_channel.left += ThumbWidth() / 2;
        m_channel.right -= ThumbWidth() / 2;
    }
}

i32 KGuiSliderCtrl::OffsetFromPos(i32 position) const
{
    // Doubles keep max minus min from overflowing. With a range of 0 to 3 and a channel of 100,
    // position 1 gives 33.33, cut to 33.
    const double range = static_cast<double>(m_max) - m_min;
    if (range == 0 || ChannelLength() <= 0)
        return 0;
    return static_cast<i32>((static_cast<double>(position) - m_min) / range * ChannelLength());
}

i32 KGuiSliderCtrl::PosFromOffset(i32 dx, i32 dy) const
{
    const i32 length = ChannelLength();
    if (length <= 0)
        return m_min;
    const double offset = Vertical() ? dy : dx;
    // Adding 0.5 makes up for the cut in OffsetFromPos: offset 33 of 100 over 0 to 3 gives 0.99 +
    // 0.5 = 1.49, so position 1 again. The clamp keeps the cast within i32 for offsets far outside
    // the channel; the caller still has to apply Clamp.
    return static_cast<i32>(std::clamp(m_min + (static_cast<double>(m_max) - m_min) * offset / length + 0.5, double{INT32_MIN}, double{INT32_MAX}));
}

i32 KGuiSliderCtrl::Clamp(i64 position) const
{
    // The lower end is tested last and wins when the ends are crossed: with min 10 and max 5,
    // position 7 becomes 5 and then 10.
    if (position > m_max)
        position = m_max;
    if (position < m_min)
        position = m_min;
    return static_cast<i32>(position);
}

RECT KGuiSliderCtrl::ThumbRect() const
{
    RECT r = m_channel;
    // The thumb is centred on the offset: channel 10 to 190, range 0 to 100 and position 50 give
    // offset 90, so a thumb 20 wide spans 90 to 110.
    const i32 offset = OffsetFromPos(m_pos);
    if (Vertical()) {
        r.top = m_channel.top + offset - ThumbHeight() / 2;
        r.bottom = r.top + ThumbHeight();
    } else {
        r.left = m_channel.left + offset - ThumbWidth() / 2;
        r.right = r.left + ThumbWidth();
    }
    return r;
}

void KGuiSliderCtrl::Notify(u32 code, i32 position)
{
    // Only a drag passes a position; after the other codes the owner has to ask with GetPos.
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(m_owner, Vertical() ? WM_VSCROLL : WM_HSCROLL, MakeWParam(code, static_cast<u32>(position)),
                                    reinterpret_cast<LPARAM>(this));
}

void KGuiSliderCtrl::SetRange(i32 min, i32 max, bool redraw)
{
    // The ends go one at a time and each can push the position: changing 0..10 to 20..30 at
    // position 5 first lifts it to 20, and the new max leaves it there.
    SetRangeMin(min, redraw);
    SetRangeMax(max, redraw);
}

void KGuiSliderCtrl::SetRangeMin(i32 min, bool redraw)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, TBM_SETRANGEMIN, redraw, min);
}

void KGuiSliderCtrl::SetRangeMax(i32 max, bool redraw)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, TBM_SETRANGEMAX, redraw, max);
}

void KGuiSliderCtrl::SetPos(i32 position)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, TBM_SETPOS, 1, position);
}

i32 KGuiSliderCtrl::GetPos() { return theKGuiDesktop ? static_cast<i32>(theKGuiDesktop->SendMessage(this, TBM_GETPOS, 0, 0)) : m_pos; }

i32 KGuiSliderCtrl::GetPageSize()
{
    return theKGuiDesktop ? static_cast<i32>(theKGuiDesktop->SendMessage(this, TBM_GETPAGESIZE, 0, 0)) : m_pageSize;
}

void KGuiSliderCtrl::GetThumbRect(RECT* rect)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void KGuiSliderCtrl::ReplaceThumb(KGuiElement* visual, bool owned)
{
    // Setting the visual already in place must not delete it; only its ownership changes.
    if (m_ownsThumb && m_thumb != visual)
        delete m_thumb;
    m_thumb = visual;
    m_ownsThumb = owned ? 1 : 0;
    UpdateChannel();
    Invalidate();
}

void KGuiSliderCtrl::SetThumb(KGuiElement* visual) { ReplaceThumb(visual, false); }

void KGuiSliderCtrl::SetThumbImage(KGfxImage* image)
{
    auto* visual = new KGuiElementImage;
    visual->SetImage(image);
    ReplaceThumb(visual, true);
}

LRESULT KGuiSliderCtrl::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case TBM_GETPOS: return m_pos;
    case TBM_GETRANGEMIN: return m_min;
    case TBM_GETRANGEMAX: return m_max;
    case TBM_SETPOS:
        m_pos = Clamp(lParam);
        Invalidate();
        return 0;
    case TBM_SETRANGE: {
        const auto range = static_cast<std::uintptr_t>(lParam);
        m_min = static_cast<i32>(LoWord(range));
        m_max = static_cast<i32>(HiWord(range));
        m_pos = Clamp(m_pos);
        UpdateChannel();
        Invalidate();
        return 0;
    }
    case TBM_SETRANGEMIN:
        m_min = static_cast<i32>(lParam);
        m_pos = std::max(m_pos, m_min);
        UpdateChannel();
        Invalidate();
        return 0;
    case TBM_SETRANGEMAX:
        m_max = static_cast<i32>(lParam);
        m_pos = std::min(m_pos, m_max);
        UpdateChannel();
        Invalidate();
        return 0;
    case TBM_SETPAGESIZE: return std::exchange(m_pageSize, static_cast<i32>(lParam));
    case TBM_GETPAGESIZE: return m_pageSize;
    case TBM_SETLINESIZE: return std::exchange(m_lineSize, static_cast<i32>(lParam));
    case TBM_GETLINESIZE: return m_lineSize;
    case TBM_GETTHUMBRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam))
            *rect = ThumbRect();
        return 0;
    case TBM_GETCHANNELRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam))
            GetClientSize(rect);
        return 0;
    case TBM_GETTHUMBLENGTH: return Vertical() ? ThumbHeight() : ThumbWidth();
    default: break;
    }
    if (unsupported(msg))
        return -1;
    return KGuiWindow::WindowProc(msg, wParam, lParam);
}

int KGuiSliderCtrl::OnCreate(KGuiCreateParams* params)
{
    m_min = 0;
    m_max = params ? params->width : 0;
    m_pos = 0;
    m_lineSize = m_pageSize = 1;
    UpdateChannel();
    return 0;
}

void KGuiSliderCtrl::OnKeyDown(u32 key, u32, u32)
{
    i64 position = 0;
    u32 code = 0;
    switch (key) {
    // Steps are computed in 64 bits and stop at the ends: a page of 10 from 95 with max 100 gives
    // 100.
    case VK_PRIOR: position = std::max<i64>(i64{m_pos} - m_pageSize, m_min), code = TB_PAGEUP; break;
    case VK_NEXT: position = std::min<i64>(i64{m_pos} + m_pageSize, m_max), code = TB_PAGEDOWN; break;
    case VK_END: position = m_max, code = TB_BOTTOM; break;
    case VK_HOME: position = m_min, code = TB_TOP; break;
    case VK_LEFT:
    case VK_UP: position = std::max<i64>(i64{m_pos} - m_lineSize, m_min), code = TB_LINEUP; break;
    case VK_RIGHT:
    case VK_DOWN: position = std::min<i64>(i64{m_pos} + m_lineSize, m_max), code = TB_LINEDOWN; break;
    default: return;
    }
    SetPos(static_cast<i32>(position));
    Notify(code);
}

void KGuiSliderCtrl::OnKeyUp(u32, u32, u32)
{
    // The owner hears the window's focus-lost notice; the focus stays.
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, WM_KILLFOCUS, 0, 0);
}

void KGuiSliderCtrl::OnLButtonDown(u32, i32 x, i32 y)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SetCapture(this);
    const RECT thumb = ThumbRect();
    if (PtInRect(thumb, x, y)) {
        m_dragging = 1;
        m_dragX = x - thumb.left;
        m_dragY = y - thumb.top;
        m_savedPos = m_pos;
        return;
    }
    m_dragging = 0;
    // The right edge is outside the thumb: a press there lies after it.
    m_pagingAfter = Vertical() ? y >= thumb.bottom : x >= thumb.right;
    // SetPos takes an i32, so the 64-bit sum is brought into that range first; the slider's own
    // limits are applied by TBM_SETPOS.
    SetPos(static_cast<i32>(std::clamp<i64>(i64{m_pos} + (m_pagingAfter ? m_pageSize : -i64{m_pageSize}), INT32_MIN, INT32_MAX)));
    Notify(m_pagingAfter ? TB_PAGEDOWN : TB_PAGEUP);
    m_dragX = x;
    m_dragY = y;
}

void KGuiSliderCtrl::OnMouseMove(u32, i32 x, i32 y)
{
    // OnLButtonUp leaves m_dragging set, so losing the capture is what ends a drag.
    if (!theKGuiDesktop || theKGuiDesktop->GetCapture() != this || !m_dragging)
        return;
    RECT client;
    GetClientSize(&client);
    if (PtInRect(client, x, y)) {
        // With the channel starting half a thumb in, the thumb's left or top edge equals its
        // offset, so the mouse less the grab point needs no further shift.
        const i32 position = Clamp(PosFromOffset(x - m_dragX, y - m_dragY));
        SetPos(position);
        m_savedPos = position;
    } else {
        SetPos(m_savedPos);
    }
    Notify(TB_THUMBTRACK, m_savedPos);
}

void KGuiSliderCtrl::OnLButtonUp(u32, i32, i32)
{
    if (!theKGuiDesktop || theKGuiDesktop->GetCapture() != this)
        return;
    // Sent after a page press too, since that also takes the capture. The focus comes at release
    // because OnLButtonDown does not call the base handler.
    Notify(TB_ENDTRACK);
    theKGuiDesktop->ReleaseCapture();
    theKGuiDesktop->SetFocus(this);
}

void KGuiSliderCtrl::Draw(KGfxSurface& surface)
{
    KGuiWindow::Draw(surface);
    if (!m_thumb)
        return;
    const RECT thumb = ThumbRect();
    m_thumb->Draw(surface, this, thumb.left, thumb.top);
}
