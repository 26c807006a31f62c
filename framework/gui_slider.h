// A slider: a thumb visual that moves along the window (the window's own
// look is the track), driven by trackbar messages numbered from 0x10000 and
// reporting to its owner with WM_HSCROLL, or WM_VSCROLL when TBS_VERT is
// set. A press on the thumb drags it; a press beside it moves a page.
//
// An empty range (min = max) or a channel of no length puts the thumb at
// the channel's start and every mouse position at min; a slider without a
// thumb has a thumb of no size.
#pragma once

#include "framework/gui_window.h"

class KGuiSliderCtrl : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiSliderCtrl)
public:
    ~KGuiSliderCtrl() override;

    void SetRange(i32 min, i32 max, bool redraw);
    void SetRangeMin(i32 min, bool redraw);
    void SetRangeMax(i32 max, bool redraw);
    void SetPos(i32 position);
    i32 GetPos();
    i32 GetPageSize();
    void GetThumbRect(RECT* rect);
    // Takes the visual, not owned.
    void SetThumb(KGuiElement* visual);
    // A new image visual over the image, owned.
    void SetThumbImage(KGfxImage* image);

    void Draw(KGfxSurface& surface) override;
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnDestroy() override {}
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;
    void OnLButtonUp(u32 flags, i32 x, i32 y) override;
    void OnMouseMove(u32 flags, i32 x, i32 y) override;
    void OnCaptureChanged(KGuiWindow*) override {}

    KGuiElement* m_thumb = nullptr;
    u8 m_ownsThumb = 0;
    RECT m_channel;
    i32 m_min = 0, m_max = 0, m_pos = 0;
    i32 m_lineSize = 1, m_pageSize = 1;
    u8 m_dragging = 0;
    i32 m_savedPos = 0;
    i32 m_dragX = 0, m_dragY = 0;
    u8 m_pagingAfter = 0;

private:
    bool Vertical() const { return (m_style & TBS_VERT) != 0; }
    void UpdateChannel();
    i32 ChannelLength() const { return Vertical() ? m_channel.Height() : m_channel.Width(); }
    i32 OffsetFromPos(i32 position) const;
    i32 PosFromOffset(i32 dx, i32 dy) const;
    i32 Clamp(i64 position) const;
    i32 ThumbWidth() const;
    i32 ThumbHeight() const;
    RECT ThumbRect() const;
    void Notify(u32 code, i32 position = 0);
    void ReplaceThumb(KGuiElement* visual, bool owned);
};
