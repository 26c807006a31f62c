/*
 * Drives the list box and the list control through a desktop, by window messages, simulated keys
 * and mouse, and direct calls, and checks what comes back. Three channels are compared: return
 * values and control state, the commands and notices recorded by the owner panel, and pixel rows
 * of the drawn screen read as colour letters. The helpers clear the owner's record once a control
 * is built, so a test sees only what it caused itself. Tests that press keys give the list the
 * focus first, and drawing must be rendered before a row is read.
 */
#include "framework/bitmap_font.h"
#include "framework/gui_list_box.h"
#include "framework/gui_list_ctrl.h"
#include "framework/tests/desktop_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::DesktopTest;
using framework_testing::Recorder;
using P = Recorder::Pair;

// An owner that answers an item choice as told.
struct Chooser : Recorder {
    // Returns 1 whatever the answer is, so the owner's choice travels in *result alone. The notice
    // is not recorded here.
    LRESULT OnNotify(WPARAM, LPARAM, LRESULT* result) override
    {
        *result = answer;
        return 1;
    }
    LRESULT answer = 0;
};

// The owner starts at 0, 0 and so do the lists in it, so mouse positions in these tests are also
// positions within the list.
class Lists : public DesktopTest {
protected:
    Lists() { owner = Panel<Chooser>(root, {0, 0, kWidth, kHeight}, 0); }

    // A list box of the items, three rows of the font's 9-pixel lines high.
    KGuiListBox* Box(std::vector<std::string> items, u32 style = WS_VISIBLE | WS_TABSTOP, RECT r = {0, 0, 20, 27})
    {
        // The order matters: the window is created, then given its fonts, then filled, and the
        // owner's record is cleared last. The default 27 pixels make three 9-pixel rows, and the
        // id 21 is the first half of each pair the tests expect.
        auto* box = new KGuiListBox;
        EXPECT_TRUE(box->Create(WS_EX_TRANSPARENT, style, r.left, r.top, r.Width(), r.Height(), owner, 21));
        box->Setup(&font, &lit);
        for (const std::string& item : items)
            box->AddString(item);
        owner->Clear();
        return box;
    }

    Chooser* owner = nullptr;
};

TEST_F(Lists, ListBoxMessagesCheckTheirIndices)
{
    KGuiListBox* box = Box({"b", "a", "c"}, WS_VISIBLE | LBS_SORT);
    auto send = [&](u32 msg, WPARAM w = 0, LPARAM l = 0) { return desktop->SendMessage(box, msg, w, l); };
    auto text = [&](i32 i) {
        std::string s;
        box->GetItemText(i, s);
        return s;
    };
    EXPECT_TRUE(box->m_style & LBS_HASSTRINGS);  // added at creation
    EXPECT_EQ(text(0), "b");                     // no sorting: in arrival order
    EXPECT_EQ(send(LB_GETCOUNT), 3);
    EXPECT_EQ(send(LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("cab")), 1);
    // The items are now b, cab, a, c, so 4 is the count and not an index. Adding at the end is
    // left to AddString.
    EXPECT_EQ(send(LB_INSERTSTRING, 4, reinterpret_cast<LPARAM>("x")), LB_ERR);  // only before an item
    EXPECT_EQ(send(LB_GETTEXTLEN, 1), 3);
    // LB_GETTEXT is given no buffer size, so the buffer must hold the text and its terminator: 3 +
    // 1 for "cab".
    char buffer[4];
    EXPECT_EQ(send(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_STREQ(buffer, "cab");
    EXPECT_EQ(send(LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    EXPECT_EQ(send(LB_SETITEMDATA, 2, 77), 0);
    EXPECT_EQ(send(LB_GETITEMDATA, 2), 77);
    EXPECT_EQ(send(LB_GETITEMDATA, -1), LB_ERR);

    // The selection: any value is told to the owner; one that names no item
    // leaves no selection.
    EXPECT_EQ(send(LB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(LB_SETCURSEL, static_cast<WPARAM>(-1)), -1);
    EXPECT_EQ(send(LB_SETCURSEL, 99), -1);
    EXPECT_EQ(send(LB_GETCURSEL), -1);
    EXPECT_EQ(owner->commands, (std::vector<P>{{21, LBN_SELCHANGE}, {21, LBN_SELCHANGE}, {21, LBN_SELCHANGE}}));
    send(LB_SETCURSEL, 3);
    // Items above the selection move it when they go: "c" was item 3 and becomes item 2, leaving
    // b, a, c.
    EXPECT_EQ(send(LB_DELETESTRING, 1), 3);  // the new count
    EXPECT_EQ(send(LB_GETCURSEL), 2);        // still on "c"
    EXPECT_EQ(send(LB_DELETESTRING, 3), LB_ERR);
    EXPECT_EQ(send(LB_SETTOPINDEX, 50), 0);
    EXPECT_EQ(send(LB_GETTOPINDEX), 2);  // held on the last item

    // Item 1 is "a", yet the search answers LB_ERR, so this message cannot be used to look items
    // up.
    EXPECT_EQ(send(LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("a")), LB_ERR);
    EXPECT_EQ(send(LB_DIR), LB_ERR);
    EXPECT_EQ(send(LB_GETSELCOUNT), LB_ERR);  // not a multiple-selection list
    EXPECT_EQ(send(LB_SETITEMHEIGHT, 0, 16), 0);
    EXPECT_EQ(send(LB_GETITEMHEIGHT), 16);
    RECT r;
    EXPECT_EQ(send(LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)), 0);
    // The rectangle is counted from item 0, not from the top index, which was set to 2 above: 2 x
    // 16 = 32, and the bottom is 32 + 15.
    EXPECT_EQ(r, (RECT{0, 32, 20, 47}));

    EXPECT_EQ(send(LB_RESETCONTENT), 0);
    EXPECT_EQ(send(LB_GETCOUNT), 0);
    EXPECT_EQ(send(LB_GETCURSEL), -1);
    EXPECT_EQ(send(LB_GETTOPINDEX), 0);
}

TEST_F(Lists, MultipleSelectionRanges)
{
    KGuiListBox* box = Box({"a", "b", "c", "a", "b"}, WS_VISIBLE | LBS_MULTIPLESEL);
    auto send = [&](u32 msg, WPARAM w = 0, LPARAM l = 0) { return desktop->SendMessage(box, msg, w, l); };
    EXPECT_EQ(send(LB_SELITEMRANGEEX, 1, 3), 0);
    EXPECT_EQ(send(LB_SELITEMRANGEEX, 2, 1), 0);  // backwards: deselects 1..2
    // A range reaching past the last item is refused whole: item 4 stays unselected, so the next
    // message finds only item 3.
    EXPECT_EQ(send(LB_SELITEMRANGEEX, 3, 9), LB_ERR);
    i32 chosen[5] = {};
    EXPECT_EQ(send(LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(chosen)), 1);
    EXPECT_EQ(chosen[0], 3);
    EXPECT_EQ(send(LB_SETSEL, 1, -1), 0);  // all
    // All five are selected, but the wParam is the room in the array, so no more than 2 are
    // written and counted.
    EXPECT_EQ(send(LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(chosen)), 2);
    EXPECT_EQ(send(LB_SETSEL, 0, 4), 0);
    EXPECT_EQ(send(LB_GETSEL, 4), 0);
    EXPECT_EQ(send(LB_GETSEL, 0), 1);
    EXPECT_EQ(send(LB_SETSEL, 0, 5), LB_ERR);
    EXPECT_EQ(send(LB_SELITEMRANGE, 0, host::makeLParam(0, 2)), 0);
    EXPECT_EQ(send(LB_GETSEL, 2), 0);
    EXPECT_EQ(send(LB_GETSELCOUNT), 0);
}

TEST_F(Lists, ItemFromPointCountsFromTheTopIndex)
{
    KGuiListBox* box = Box({"a", "b", "c", "a", "b", "c", "a", "b", "c", "a"}, WS_VISIBLE, {0, 0, 20, 20});
    desktop->SendMessage(box, LB_SETITEMHEIGHT, 0, 16);
    box->SetTopIndex(3);
    struct Case {
        i32 x, y;
        i32 item;
        bool outside;
    };
    // With rows of 16 and the top at 3, y 40 is row 2, so item 5, but outside the 20-pixel box. y
    // 400 would be 3 + 25 and is held at the last item, 9. Above the box the answer is item 0, not
    // the top item.
    const Case cases[] = {{5, 40, 5, true}, {5, 10, 3, false}, {5, 400, 9, true}, {5, -3, 0, true}, {30, 5, 3, true}};
    for (const Case& c : cases) {
        bool outside = false;
        EXPECT_EQ(box->ItemFromPoint(c.x, c.y, &outside), c.item) << c.x << "," << c.y;
        EXPECT_EQ(outside, c.outside) << c.x << "," << c.y;
    }
    // No item height yet, or no items: no division by 0 and no item.
    auto* bare = new KGuiListBox;
    bare->Create(0, WS_VISIBLE, 0, 0, 10, 10, owner, 2);
    EXPECT_EQ(bare->ItemFromPoint(2, 2, nullptr), -1);
    // Setup was never called, so there is still no row height, yet an existing item is found. The
    // null pointer shows that the outside flag is optional.
    bare->AddString("a");
    EXPECT_EQ(bare->ItemFromPoint(2, 9, nullptr), 0);
    // Paging and drawing have no expectations here; they only have to get through without a row
    // height or fonts.
    desktop->SendMessage(bare, WM_KEYDOWN, VK_NEXT, 1);
    Render();
}

TEST_F(Lists, KeysMoveTheSelectionAndScroll)
{
    struct Case {
        u32 key;
        i32 top, sel;        // before
        i32 newTop, newSel;  // after
    };
    // Five items in three rows give a greatest top index of 2, and each start has its selection
    // among the visible rows. VK_PRIOR from 2/3 goes to the top row, item 2, and only from there a
    // page back to 0. VK_DOWN from 0/2 selects item 3, below the last row, so the top follows to
    // 1.
    const Case cases[] = {
        {VK_NEXT, 0, 2, 2, 4},  // from the bottom row: a page on, held at the end
        {VK_NEXT, 0, 0, 0, 2},  // to the bottom row first
        {VK_PRIOR, 2, 2, 0, 0}, {VK_PRIOR, 2, 3, 2, 2}, {VK_END, 0, 0, 2, 4}, {VK_HOME, 2, 4, 0, 0},
        {VK_UP, 1, 1, 0, 0},    {VK_UP, 0, 0, 0, 0},    {VK_DOWN, 0, 2, 1, 3}, {VK_DOWN, 0, 1, 0, 2},
        {VK_LEFT, 1, 2, 1, 2},  {VK_RIGHT, 1, 2, 1, 2},
    };
    for (const Case& c : cases) {
        // A new box for each case keeps one case's scrolling out of the next. It is destroyed at
        // the end of the pass, as the boxes share one place and id.
        KGuiListBox* box = Box({"a", "b", "c", "a", "b"});
        box->SetTopIndex(c.top);
        box->SetCurSel(c.sel);
        desktop->SetFocus(box);
        KeyDown(c.key);
        EXPECT_EQ(box->GetTopIndex(), c.newTop) << c.key << " from " << c.top << "/" << c.sel;
        EXPECT_EQ(box->GetCurSel(), c.newSel) << c.key << " from " << c.top << "/" << c.sel;
        box->DestroyWindow();
    }
}

TEST_F(Lists, EnterAndAReleaseChooseAnItem)
{
    KGuiListBox* box = Box({"a", "b", "c", "a", "b"});
    desktop->SetFocus(box);
    owner->Clear();
    KeyDown(VK_RETURN);
    EXPECT_EQ(owner->commands, (std::vector<P>{{21, LBN_RETURN}}));
    EXPECT_EQ(owner->notices, (std::vector<P>{{21, KGUI_NOTIFY_CHOSEN}}));

    owner->Clear();
    Mouse(WM_LBUTTONDOWN, 3, 12, MK_LBUTTON);  // item 1
    EXPECT_EQ(box->GetCurSel(), 1);
    EXPECT_EQ(desktop->GetCapture(), box);
    Mouse(WM_MOUSEMOVE, 3, 30);  // dragged below the list: the last visible row and on
    EXPECT_EQ(box->GetCurSel(), 3);
    // 20 / 9 is row 2, and the release below expects item 2, so dragging to item 3 has not
    // scrolled the list: its top is still 0.
    Mouse(WM_MOUSEMOVE, 3, 20);
    owner->answer = 1;  // the owner asks the list to keep the mouse
    Mouse(WM_LBUTTONUP, 3, 20);
    EXPECT_EQ(box->GetCurSel(), 2);
    EXPECT_EQ(owner->notices, (std::vector<P>{{21, KGUI_NOTIFY_CHOSEN}}));
    EXPECT_EQ(desktop->GetCapture(), box);
    // The answer of 1 made the box keep the capture after the release, so the test has to end it
    // before going on.
    desktop->ReleaseCapture();

    // A release outside chooses nothing; a press on the selection does nothing.
    owner->Clear();
    desktop->SendMessage(box, WM_LBUTTONUP, 0, host::makeLParam(25, 5));
    // y 20 is item 2, already selected, so this press neither takes the capture nor notifies.
    Mouse(WM_LBUTTONDOWN, 3, 20, MK_LBUTTON);
    EXPECT_TRUE(owner->notices.empty());
    EXPECT_EQ(desktop->GetCapture(), nullptr);

    // A double click selects; it is told with LBS_NOTIFY only.
    owner->Clear();
    Mouse(WM_LBUTTONDBLCLK, 3, 3);
    EXPECT_EQ(box->GetCurSel(), 0);
    box->ModifyStyle(0, LBS_NOTIFY);
    Mouse(WM_LBUTTONDBLCLK, 3, 3);
    // Unlike a press, the second double click reports LBN_SELCHANGE although item 0 was selected
    // already.
    EXPECT_EQ(owner->commands, (std::vector<P>{{21, LBN_SELCHANGE}, {21, LBN_SELCHANGE}, {21, LBN_DBLCLK}}));
}

TEST_F(Lists, AListBoxDrawsTheSelectionWithTheHighlightFont)
{
    KGuiListBox* box = Box({"a", "b", "c"});
    box->SetCurSel(1);
    Render();
    // Rows 3, 12 and 21 are each 3 pixels into a 9-pixel line, inside the glyph pictures, which
    // cover rows 2 to 5 of it.
    EXPECT_EQ(Line(3, 0, 8), "rrrrr---");
    EXPECT_EQ(Line(12, 0, 8), "wwwwww--");
    EXPECT_EQ(Line(21, 0, 8), "bbbbbbb-");

    box->SetHAlign(2);
    box->SetTopIndex(1);
    box->Invalidate();
    Render();
    EXPECT_EQ(Line(3, 12, 20), "--wwwwww");  // right-aligned in 20
    // "c" begins at 20 - 7 = 13: the alignment goes by its 7 stored pixels, not by its frame of 9.
    EXPECT_EQ(Line(12, 12, 20), "-bbbbbbb");
    EXPECT_EQ(Line(21, 12, 20), "--------");
}

class ListCtrl : public Lists {
protected:
    // A grid of 8 x 8 cells, 3 columns, 4 items drawn from gui.res.
    ListCtrl()
    {
        // The slots are the looks of an item: 0 plain, 1 hot, 2 selected. The lists are members so
        // that the addresses passed below stay valid throughout a test.
        images[0] = {manager.GetImage("gui:Ired")};
        images[1] = {manager.GetImage("gui:Igreen")};
        images[2] = {manager.GetImage("gui:Iblue")};
        list = new KGuiListCtrl;
        EXPECT_TRUE(list->Create(WS_EX_TRANSPARENT, WS_VISIBLE, 0, 0, 26, 8, owner, 30));
        list->Setup(&font, &lit);
        desktop->SendMessage(list, LVM_SETICONSPACING, 0, host::makeLParam(8, 8));
        for (int slot = 0; slot < 3; ++slot)
            desktop->SendMessage(list, LVM_SETIMAGELIST, static_cast<WPARAM>(slot), reinterpret_cast<LPARAM>(&images[slot]));
        for (int i = 0; i < 4; ++i) {
            KGuiListItem item;
            // No image index is set, so all items share the default one and a cell's colour tells
            // its state only. The param, 100 + i, tells the items apart.
            item.mask = LVIF_IMAGE | LVIF_PARAM;
            item.item = i;
            item.param = 100 + i;
            EXPECT_EQ(desktop->SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), i);
        }
        owner->Clear();
    }
    KGuiImageList images[3];
    KGuiListCtrl* list = nullptr;
};

TEST_F(ListCtrl, CellsAreLaidOutInColumnsThatFit)
{
    RECT r;
    // There is no item 4; the rectangle is worked out from the index alone: 4 / 3 is row 1 and 4 %
    // 3 is column 1.
    list->GetItemRect(4, &r);
    EXPECT_EQ(r, (RECT{8, 8, 16, 16}));  // 26 wide: 3 columns of 8
    desktop->MoveWindow(list, 0, 0, 250, 8);
    desktop->SendMessage(list, LVM_SETICONSPACING, 0, host::makeLParam(80, 80));
    list->GetItemRect(4, &r);
    EXPECT_EQ(r, (RECT{80, 80, 160, 160}));
    desktop->MoveWindow(list, 0, 0, 50, 8);  // narrower than a cell: one column
    list->GetItemRect(2, &r);
    EXPECT_EQ(r, (RECT{0, 160, 80, 240}));
    // The window is only 8 high, but the hit test goes by the cells: 170 / 80 is row 2. x 90 lies
    // beyond the single 80-pixel column.
    EXPECT_EQ(list->HitTest({10, 170}), 2);
    EXPECT_EQ(list->HitTest({90, 10}), -1);
}

TEST_F(ListCtrl, ItemMessagesNameExistingItems)
{
    auto send = [&](u32 msg, WPARAM w, void* l) { return desktop->SendMessage(list, msg, w, reinterpret_cast<LPARAM>(l)); };
    char text[4];
    KGuiListItem item;
    item.mask = LVIF_TEXT | LVIF_STATE;
    item.item = 1;
    item.text = const_cast<char*>("lettuce");
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Only the bits in stateMask are stored, so LVIS_FOCUSED is dropped, as reading with the mask
    // 0xFF shows below.
    item.stateMask = LVIS_SELECTED;
    EXPECT_EQ(send(LVM_SETITEM, 0, &item), 1);
    KGuiListItem out;
    out.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
    out.item = 1;
    out.text = text;
    out.textMax = sizeof text;
    out.stateMask = 0xFF;
    EXPECT_EQ(send(LVM_GETITEM, 0, &out), 1);
    EXPECT_STREQ(text, "let");  // cut to the buffer
    EXPECT_EQ(out.state, u32{LVIS_SELECTED});
    // LVM_SETITEM had no LVIF_PARAM in its mask, so the value from the insertion is still there.
    EXPECT_EQ(out.param, 101);
    out.item = 4;
    EXPECT_EQ(send(LVM_GETITEM, 0, &out), 0);
    item.item = 7;
    EXPECT_EQ(send(LVM_SETITEM, 0, &item), 0);
    // Insertion reports failure as -1, since 0 is a valid new index; the other item messages here
    // answer 0.
    EXPECT_EQ(send(LVM_INSERTITEM, 0, &item), -1);
    EXPECT_EQ(send(LVM_DELETEITEM, 4, nullptr), 0);
    EXPECT_EQ(send(LVM_DELETEITEM, 0, nullptr), 1);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(send(0x1000, 0, nullptr), -1);  // not supported
    EXPECT_EQ(send(LVM_ARRANGE, 0, nullptr), 0);
    EXPECT_EQ(send(LVM_DELETEALLITEMS, 0, nullptr), 1);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ListCtrl, TheMouseMakesItemsHotAndSelectsThem)
{
    Render();
    EXPECT_EQ(Line(3, 0, 24), "rrrrrrrrrrrrrrrrrrrrrrrr");
    Mouse(WM_MOUSEMOVE, 10, 3);
    EXPECT_EQ(desktop->GetFocus(), list);
    EXPECT_EQ(list->m_hot, 1);
    Render();
    EXPECT_EQ(Line(3, 0, 24), "rrrrrrrrggggggggrrrrrrrr");
    Mouse(WM_LBUTTONDOWN, 18, 3, MK_LBUTTON);
    Mouse(WM_LBUTTONDOWN, 2, 3, MK_LBUTTON);
    // Both presses send the same code, so the command does not say which item was pressed;
    // m_selected does. The second press replaces the first selection, and item 2 is drawn red
    // again.
    EXPECT_EQ(owner->commands, (std::vector<P>{{30, 1}, {30, 1}}));
    EXPECT_EQ(list->m_selected, 0);
    Render();
    EXPECT_EQ(Line(3, 0, 24), "bbbbbbbbggggggggrrrrrrrr");  // presses do not move the hot item
    Mouse(WM_MOUSEMOVE, 30, 20);                          // off the list: nothing is hot
    EXPECT_EQ(list->m_hot, -1);

    // Scrolled one row down, the fourth item shows at the top.
    EXPECT_EQ(desktop->SendMessage(list, LVM_SCROLL, 0, 100), 1);
    // Four items in three columns make two rows, 16 pixels, in a window of 8, so the 100 asked for
    // is held at 16 - 8. The point 2, 2 then lies in row (2 + 8) / 8 = 1, whose first item is 3.
    EXPECT_EQ(list->m_scrollY, 8);  // as far as the last row
    EXPECT_EQ(list->HitTest({2, 2}), 3);
    Render();
    EXPECT_EQ(Line(3, 0, 24), "rrrrrrrr----------------");
}

}  // namespace
