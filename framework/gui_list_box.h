// A vertical list of text lines, one item per line, that speaks the Win32
// list-box messages: a current selection moved by the mouse and the keys,
// a top index that scrolls, and per-item data. It is the dialog script's
// LISTBOX and the drop-down part of the combo box.
//
// Indices that name no item are refused (LB_ERR) or, where a message sets
// the selection or the top row, taken as no selection or held inside the
// list; an item height of 0 counts as 1 in every division.
#pragma once

#include "framework/gui_window.h"

#include <string>
#include <string_view>
#include <vector>

class KGfxFont;

constexpr LRESULT LB_ERR = -1;
constexpr LRESULT KGUI_LB_OUTSIDE = 0x10000;

struct KGuiListBoxItem {
    u32 selected = 0;  // multiple-selection lists
    u32 data = 0;
    std::string text;
    i32 height = 0;  // variable-height lists
};

class KGuiListBox : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiListBox)
public:
    // The item height becomes the font's line height.
    void Setup(KGfxFont* font, KGfxFont* highlightFont);

    LRESULT AddString(std::string_view text);
    LRESULT GetCount();
    LRESULT GetCurSel();
    LRESULT SetCurSel(i32 index);
    LRESULT GetTopIndex();
    LRESULT SetTopIndex(i32 index);
    // The index under a client point, and whether the point lies outside
    // the client area.
    i32 ItemFromPoint(i32 x, i32 y, bool* outside);
    // The item's text; false for an index that names no item.
    bool GetItemText(i32 index, std::string& out) const;

    void Draw(KGfxSurface& surface) override;
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKillFocus(KGuiWindow* newFocus) override;
    void OnSetFocus(KGuiWindow* oldFocus) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonDblClk(u32 flags, i32 x, i32 y) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;
    void OnLButtonUp(u32 flags, i32 x, i32 y) override;
    void OnMouseMove(u32 flags, i32 x, i32 y) override;

    KGfxFont* m_font = nullptr;
    KGfxFont* m_highlightFont = nullptr;
    std::vector<KGuiListBoxItem> m_items;
    i32 m_topIndex = 0;
    i32 m_anchor = -1;
    i32 m_curSel = -1;
    i32 m_itemHeight = 0;
    i32 m_selCount = 0;

private:
    bool Valid(std::intptr_t index) const { return index >= 0 && index < static_cast<std::intptr_t>(m_items.size()); }
    i32 Count() const { return static_cast<i32>(m_items.size()); }
    i32 ItemHeight() const { return m_itemHeight > 0 ? m_itemHeight : 1; }
    // Rows that fit in the client area, at least one.
    i32 VisibleRows() const;
    LRESULT SelectRange(i32 first, i32 last, bool select);
    // Tells the owner an item was chosen; an answer of 1 takes the capture.
    void NotifyChosen();
    LRESULT Send(u32 msg, WPARAM wParam, LPARAM lParam);
};
