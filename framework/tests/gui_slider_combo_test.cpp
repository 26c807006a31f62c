#include "framework/bitmap_font.h"
#include "framework/gui_combo_box.h"
#include "framework/gui_edit.h"
#include "framework/gui_list_box.h"
#include "framework/gui_slider.h"
#include "framework/tests/desktop_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::DesktopTest;
using framework_testing::Recorder;
using P = Recorder::Pair;

class Slider : public DesktopTest {
protected:
    Slider() { owner = Panel(root, {0, 0, kWidth, kHeight}, 0); }

    // A slider as the dialog builder makes one: no track, the 4 x 6 white
    // thumb, so that the channel is 4 pixels shorter than the slider.
    KGuiSliderCtrl* Make(i32 width, i32 min, i32 max, i32 position, u32 style = WS_VISIBLE | WS_TABSTOP)
    {
        auto* s = new KGuiSliderCtrl;
        EXPECT_TRUE(s->Create(WS_EX_TRANSPARENT, style, 0, 10, width, 6, owner, 50));
        s->SetElementNotOwned(KGUI_ALL_STATES, nullptr);
        s->SetThumbImage(manager.GetImage("gui:Ithumb"));
        s->SetRange(min, max, false);
        s->SetPos(position);
        owner->Clear();
        return s;
    }
    Recorder* owner = nullptr;
};

TEST_F(Slider, KeysMoveByLinesPagesAndToTheEnds)
{
    struct Case {
        u32 key;
        i32 position;
        u32 code;
    };
    const Case cases[] = {
        {VK_NEXT, 8, TB_PAGEDOWN}, {VK_PRIOR, 2, TB_PAGEUP},  {VK_END, 9, TB_BOTTOM},    {VK_HOME, 0, TB_TOP},
        {VK_LEFT, 4, TB_LINEUP},   {VK_UP, 4, TB_LINEUP},     {VK_RIGHT, 6, TB_LINEDOWN}, {VK_DOWN, 6, TB_LINEDOWN},
    };
    for (const Case& c : cases) {
        KGuiSliderCtrl* s = Make(24, 0, 9, 5);
        desktop->SendMessage(s, TBM_SETPAGESIZE, 0, 3);
        desktop->SetFocus(s);
        owner->Clear();
        KeyDown(c.key);
        EXPECT_EQ(s->GetPos(), c.position) << c.key;
        EXPECT_EQ(owner->scrolls, (std::vector<P>{{c.code, 0}})) << c.key;
        EXPECT_EQ(owner->messages.back().msg, u32{WM_HSCROLL});
        EXPECT_EQ(owner->messages.back().lParam, reinterpret_cast<LPARAM>(s));
        s->DestroyWindow();
    }
    // At the ends the position is held, and the page is one by default.
    KGuiSliderCtrl* s = Make(24, 0, 9, 9);
    desktop->SetFocus(s);
    KeyDown(VK_NEXT);
    KeyDown(VK_RIGHT);
    EXPECT_EQ(s->GetPos(), 9);
    EXPECT_EQ(s->GetPageSize(), 1);
    KeyDown('A');
    EXPECT_EQ(owner->scrolls.size(), 2u);

    // Any key-up tells the owner the slider lost the focus; the focus stays.
    owner->Clear();
    Key(VK_RETURN);
    EXPECT_EQ(owner->notices, (std::vector<P>{{50, KGUI_NOTIFY_KILLFOCUS}}));
    EXPECT_EQ(desktop->GetFocus(), s);
}

TEST_F(Slider, DraggingTheThumbReportsThePositionUnderIt)
{
    KGuiSliderCtrl* s = Make(204, 0, 100, 0);  // a channel of 200 pixels
    RECT thumb;
    s->GetThumbRect(&thumb);
    EXPECT_EQ(thumb, (RECT{0, 0, 4, 6}));
    Mouse(WM_LBUTTONDOWN, 1, 12, MK_LBUTTON);  // on the thumb, one pixel in
    EXPECT_EQ(desktop->GetCapture(), s);
    EXPECT_TRUE(owner->scrolls.empty());
    Mouse(WM_MOUSEMOVE, 102, 12);  // the thumb's centre 101 pixels along: 50.5 + 0.5
    EXPECT_EQ(s->GetPos(), 51);
    Mouse(WM_MOUSEMOVE, 51, 40);  // off the slider: back to the last position reported
    EXPECT_EQ(s->GetPos(), 51);
    Mouse(WM_MOUSEMOVE, 51, 12);
    EXPECT_EQ(s->GetPos(), 25);
    Mouse(WM_LBUTTONUP, 51, 12);
    EXPECT_EQ(owner->scrolls, (std::vector<P>{{TB_THUMBTRACK, 51}, {TB_THUMBTRACK, 51}, {TB_THUMBTRACK, 25}, {TB_ENDTRACK, 0}}));
    EXPECT_EQ(desktop->GetCapture(), nullptr);
    EXPECT_EQ(desktop->GetFocus(), s);
    Mouse(WM_MOUSEMOVE, 80, 12);  // no press: nothing
    EXPECT_EQ(s->GetPos(), 25);
}

TEST_F(Slider, APressBesideTheThumbMovesAPageAndDoesNotDrag)
{
    KGuiSliderCtrl* s = Make(24, 0, 10, 5);
    desktop->SendMessage(s, TBM_SETPAGESIZE, 0, 3);
    RECT thumb;
    s->GetThumbRect(&thumb);
    EXPECT_EQ(thumb, (RECT{10, 0, 14, 6}));  // centre at 2 + 10
    Mouse(WM_LBUTTONDOWN, 14, 12, MK_LBUTTON);  // just right of it
    EXPECT_EQ(s->GetPos(), 8);
    Mouse(WM_MOUSEMOVE, 2, 12);
    EXPECT_EQ(s->GetPos(), 8);
    Mouse(WM_LBUTTONUP, 2, 12);
    Mouse(WM_LBUTTONDOWN, 3, 12, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 3, 12);
    EXPECT_EQ(s->GetPos(), 5);
    EXPECT_EQ(owner->scrolls, (std::vector<P>{{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}, {TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}));

    Render();
    EXPECT_EQ(Line(12, 0, 24), "----------wwww----------");
}

TEST_F(Slider, RangeMessagesHoldThePositionWithoutTellingTheOwner)
{
    KGuiSliderCtrl* s = Make(24, 0, 10, 4);
    s->SetRangeMin(6, true);
    EXPECT_EQ(s->GetPos(), 6);
    s->SetRangeMax(5, true);  // an inverted range: held at the maximum
    EXPECT_EQ(s->GetPos(), 5);
    desktop->SendMessage(s, TBM_SETRANGE, 1, host::makeLParam(20, 40));
    EXPECT_EQ(desktop->SendMessage(s, TBM_GETRANGEMIN, 0, 0), 20);
    EXPECT_EQ(desktop->SendMessage(s, TBM_GETRANGEMAX, 0, 0), 40);
    EXPECT_EQ(s->GetPos(), 20);
    s->SetPos(1000);
    EXPECT_EQ(s->GetPos(), 40);
    EXPECT_TRUE(owner->scrolls.empty());

    EXPECT_EQ(desktop->SendMessage(s, TBM_SETLINESIZE, 0, 4), 1);
    EXPECT_EQ(desktop->SendMessage(s, TBM_GETLINESIZE, 0, 0), 4);
    EXPECT_EQ(desktop->SendMessage(s, TBM_GETTHUMBLENGTH, 0, 0), 4);
    RECT channel;
    desktop->SendMessage(s, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    EXPECT_EQ(channel, (RECT{0, 0, 24, 6}));
    for (u32 unsupported : {TBM_BASE + 0x03, TBM_BASE + 0x0A, TBM_BASE + 0x12, TBM_BASE + 0x1B})
        EXPECT_EQ(desktop->SendMessage(s, unsupported, 0, 0), -1) << unsupported;

    // A slider made in code starts with the range 0 to its width.
    auto* fresh = new KGuiSliderCtrl;
    fresh->Create(0, WS_VISIBLE | TBS_VERT, 0, 0, 7, 30, owner, 51);
    EXPECT_EQ(desktop->SendMessage(fresh, TBM_GETRANGEMAX, 0, 0), 7);
}

TEST_F(Slider, AnEmptyRangeOrNoThumbDividesByNothing)
{
    KGuiSliderCtrl* s = Make(24, 5, 5, 5);
    RECT thumb;
    s->GetThumbRect(&thumb);
    EXPECT_EQ(thumb, (RECT{0, 0, 4, 6}));  // at the channel's start
    Mouse(WM_LBUTTONDOWN, 1, 12, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 20, 12);
    EXPECT_EQ(s->GetPos(), 5);
    Mouse(WM_LBUTTONUP, 20, 12);

    // Without a thumb, a vertical slider one pixel long.
    auto* bare = new KGuiSliderCtrl;
    bare->Create(0, WS_VISIBLE | TBS_VERT, 0, 0, 4, 1, owner, 52);
    bare->SetRange(0, 10, false);
    bare->SetPos(7);
    bare->GetThumbRect(&thumb);
    EXPECT_EQ(thumb.Height(), 0);
    desktop->SetFocus(bare);
    owner->Clear();
    KeyDown(VK_DOWN);
    EXPECT_EQ(owner->messages.back().msg, u32{WM_VSCROLL});
    Render();
}

class Combo : public DesktopTest {
protected:
    // A drop-down list of three items: the edit is {0, 0, 24, 12}, the list
    // {0, 12, 24, 33} with one 9-pixel row in its client area.
    Combo()
    {
        owner = Panel(root, {0, 0, kWidth, kHeight}, 0);
        other = Panel(owner, {28, 0, 32, 4}, 0, WS_VISIBLE | WS_TABSTOP);
    }
    KGuiComboBox* Make(u32 kind)
    {
        auto* c = new KGuiComboBox;
        EXPECT_TRUE(c->Create(0, WS_VISIBLE | WS_TABSTOP | kind, 0, 0, 24, 12, owner, 40));
        c->Setup(&font, 21, &lit);
        for (const char* item : {"a", "b", "cab"})
            c->AddString(item);
        owner->Clear();
        return c;
    }
    std::vector<u32> Codes()
    {
        std::vector<u32> codes;
        for (const P& c : owner->commands)
            if (c.first == 40)
                codes.push_back(c.second);
        return codes;
    }
    Recorder* owner = nullptr;
    Recorder* other = nullptr;
};

TEST_F(Combo, SetupMakesAnEditOverAHiddenList)
{
    KGuiComboBox* c = Make(CBS_DROPDOWNLIST);
    KGuiEdit* edit = c->GetEdit();
    KGuiListBox* list = c->GetListBox();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(edit->m_id, 0);
    EXPECT_EQ(list->m_id, 1);
    EXPECT_EQ(edit->m_windowRect, (RECT{0, 0, 24, 12}));
    EXPECT_EQ(list->m_windowRect, (RECT{0, 12, 24, 33}));
    EXPECT_EQ(edit->m_readOnly, 1u);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(c->GetDroppedState(), 0);
    EXPECT_EQ(desktop->SendMessage(c, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(c->GetLBTextLen(2), 3);
    std::string text;
    EXPECT_TRUE(c->GetLBText(2, text));
    EXPECT_EQ(text, "cab");
    EXPECT_FALSE(c->GetLBText(3, text));
    EXPECT_EQ(desktop->SendMessage(c, CB_DIR, 0, 0), -1);
    EXPECT_EQ(desktop->SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 9);
    desktop->SendMessage(c, CB_LIMITTEXT, 2, 0);
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 2);

    // Choosing by message shows the item in the edit.
    EXPECT_EQ(desktop->SendMessage(c, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(edit->Text(), "b");
    EXPECT_EQ(c->GetCurSel(), 1);
    desktop->SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_SELCHANGE, CBN_SELCHANGE}));
}

TEST_F(Combo, DroppingGrowsTheWindowByTheList)
{
    KGuiComboBox* c = Make(CBS_DROPDOWNLIST);
    EXPECT_EQ(c->ShowDropDown(true), 1);
    EXPECT_EQ(c->m_windowRect, (RECT{0, 0, 24, 33}));
    EXPECT_EQ(c->GetDroppedState(), 1);
    c->ShowDropDown(true);
    EXPECT_EQ(c->m_windowRect, (RECT{0, 0, 24, 33}));
    RECT r;
    desktop->SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, (RECT{0, 12, 24, 33}));
    c->ShowDropDown(false);
    EXPECT_EQ(c->m_windowRect, (RECT{0, 0, 24, 12}));
    EXPECT_EQ(c->GetDroppedState(), 0);
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

TEST_F(Combo, AClickOnTheEditOpensTheListAndAClickOnAnItemChoosesIt)
{
    KGuiComboBox* c = Make(CBS_DROPDOWNLIST);
    Click(5, 5);
    EXPECT_EQ(c->GetDroppedState(), 1);
    EXPECT_EQ(desktop->GetFocus(), c->GetListBox());
    EXPECT_EQ(desktop->GetCapture(), nullptr);  // the release outside the list ended the capture
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_SETFOCUS, CBN_DROPDOWN}));

    owner->Clear();
    desktop->SendMessage(c, CB_SETTOPINDEX, 1, 0);
    Click(5, 18);  // the list's first visible row: item 1
    EXPECT_EQ(c->GetEdit()->Text(), "b");
    EXPECT_EQ(c->GetDroppedState(), 0);
    EXPECT_EQ(desktop->GetFocus(), c->GetEdit());
    EXPECT_EQ(desktop->GetCapture(), nullptr);
    // Focus moved between the children: no focus codes.
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    Render();
    EXPECT_EQ(Line(5, 3, 12), "gggggg---");  // the edit shows "b" inside its border

    // The focus leaving the combo box is told once.
    owner->Clear();
    desktop->SetFocus(other);
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_KILLFOCUS}));

    // A click on the edit of an open list with nothing selected cancels.
    desktop->SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    c->ShowDropDown(true);
    owner->Clear();
    desktop->SendMessage(c->GetEdit(), WM_LBUTTONDOWN, MK_LBUTTON, host::makeLParam(5, 5));
    EXPECT_EQ(c->GetDroppedState(), 0);
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_SETFOCUS, CBN_CLOSEUP, CBN_SELENDCANCEL}));
    EXPECT_EQ(desktop->GetFocus(), c->GetEdit());

    // The list losing the focus to another window cancels and closes.
    c->ShowDropDown(true);
    desktop->SetFocus(c->GetListBox());
    owner->Clear();
    desktop->SetFocus(other);
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_SELENDCANCEL, CBN_KILLFOCUS, CBN_CLOSEUP}));
}

TEST_F(Combo, ASimpleComboBoxKeepsAWritableEdit)
{
    KGuiComboBox* c = Make(0);
    EXPECT_EQ(c->GetEdit()->m_readOnly, 0u);
    Click(5, 5);
    EXPECT_EQ(c->GetDroppedState(), 0);
    EXPECT_EQ(desktop->GetFocus(), c->GetEdit());
    Key('A', 'a');
    EXPECT_EQ(c->GetEdit()->Text(), "a");
    EXPECT_EQ(Codes(), (std::vector<u32>{CBN_SETFOCUS, CBN_EDITCHANGE}));
}

}  // namespace
