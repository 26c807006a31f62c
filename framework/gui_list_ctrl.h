// Items laid out in a grid of equal cells, each drawn as an image from one
// of the image lists with a caption below it, with a hot (hovered) and a
// selected item; it speaks the Win32 list-view messages. It is the dialog
// script's LISTCONTROL. The window's scroll offset scrolls the grid: the
// control draws and hit-tests its cells moved by it.
//
// A control narrower than one cell still has one column, and a record
// that names no item changes nothing.
#pragma once

#include "framework/gui_window.h"

#include <string>
#include <vector>

class KGfxFont;
class KGfxImage;

// The record of the item messages, in the order of the Win32 list-view
// item; a text of KGUI_TEXT_CALLBACK is supplied elsewhere.
struct KGuiListItem {
    u32 mask = 0;
    i32 item = 0;
    i32 subItem = 0;
    u32 state = 0;
    u32 stateMask = 0;
    char* text = nullptr;
    i32 textMax = 0;
    i32 image = 0;
    LPARAM param = 0;
};
inline char* const KGUI_TEXT_CALLBACK = reinterpret_cast<char*>(static_cast<std::intptr_t>(-1));

// An image list: the pictures that items name by index.
using KGuiImageList = std::vector<KGfxImage*>;

enum : i32 { KGUI_IMAGES_NORMAL = 0, KGUI_IMAGES_HOT = 1, KGUI_IMAGES_SELECTED = 2, KGUI_IMAGE_LISTS = 4 };

class KGuiListCtrl : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiListCtrl)
public:
    // Cells of 80 x 80.
    void Setup(KGfxFont* font, KGfxFont* highlightFont);
    LRESULT GetItemCount();
    // The item under a client point, or -1; the window's own test of a
    // screen point stays beside it.
    LRESULT HitTest(POINT point);
    using KGuiWindow::HitTest;
    LRESULT GetItemRect(i32 index, RECT* rect);
    void DeleteAllItems();

    void Draw(KGfxSurface& surface) override;
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    void OnMouseLeave(KGuiWindow* newHover) override;
    void OnKeyDown(u32, u32, u32) override {}
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;
    void OnMouseMove(u32 flags, i32 x, i32 y) override;

    struct Item {
        u32 mask = 0;
        u32 state = 0;
        std::string text;
        bool textCallback = false;
        i32 image = 0;
        LPARAM param = 0;
    };

    KGfxFont* m_font = nullptr;
    KGfxFont* m_highlightFont = nullptr;
    KGuiImageList* m_imageLists[KGUI_IMAGE_LISTS] = {};
    std::vector<Item> m_items;
    i32 m_gapX = 0, m_gapY = 0;
    i32 m_hot = -1;
    i32 m_selected = -1;
    i32 m_cellWidth = 80, m_cellHeight = 80;

private:
    bool Valid(std::intptr_t index) const { return index >= 0 && index < static_cast<std::intptr_t>(m_items.size()); }
    i32 Count() const { return static_cast<i32>(m_items.size()); }
    i32 StepX() const { return std::max(1, m_cellWidth + m_gapX); }
    i32 StepY() const { return std::max(1, m_cellHeight + m_gapY); }
    i32 Columns() const;
    bool IconView() const { return (m_style & 3) == 0; }
    void SetHot(i32 index);
    // Keeps the hot and selected indices on their items when one goes.
    void ItemRemoved(i32 index);
    LRESULT Send(u32 msg, WPARAM wParam, LPARAM lParam);
};
