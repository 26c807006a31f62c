// A combo box: an edit child (id 0) over a list-box child (id 1) that
// speaks the Win32 CB_ messages and tells its owner with CBN_ codes. The
// low two style bits are the kind (1 simple, 2 drop-down, 3 drop-down
// list); a drop-down kind opens its list under the edit, growing the window
// by the list's height, and closes it when an item is chosen or the focus
// leaves both children.
#pragma once

#include "framework/gui_window.h"

#include <string>
#include <string_view>

class KGfxFont;
class KGuiEdit;
class KGuiListBox;

constexpr i32 KGUI_COMBO_EDIT_ID = 0, KGUI_COMBO_LIST_ID = 1;
// The most characters the combo box's edit holds.
constexpr i32 KGUI_COMBO_EDIT_CHARS = 1000;

class KGuiComboBox : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiComboBox)
public:
    // Once after Create: makes the edit over the client area and the
    // hidden list of listHeight pixels below it.
    void Setup(KGfxFont* font, i32 listHeight, KGfxFont* highlightFont);

    LRESULT AddString(std::string_view text);
    LRESULT GetCurSel();
    // The item's text into out; false for an index that names no item.
    bool GetLBText(i32 index, std::string& out);
    LRESULT GetLBTextLen(i32 index);
    LRESULT ShowDropDown(bool show);
    LRESULT GetDroppedState();
    KGuiListBox* GetListBox() const { return m_list; }
    KGuiEdit* GetEdit() const { return m_edit; }

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnEraseBkgnd(KGfxSurface&) override {}

    KGfxFont* m_font = nullptr;
    KGfxFont* m_highlightFont = nullptr;
    KGuiListBox* m_list = nullptr;
    KGuiEdit* m_edit = nullptr;

private:
    u32 Kind() const { return m_style & 3; }
    bool Dropped() const;
    // The edit shows the selected item, or nothing.
    void ShowSelection();
    LRESULT Send(u32 msg, WPARAM wParam, LPARAM lParam);
};
