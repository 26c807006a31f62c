/*
 * Builds dialogs from a small script and checks the windows, focus, pixels, reports and commands
 * that come of it. The fixture writes the script to the program folder and loads it into the
 * dialog store; Build makes a full-screen dialog and lets its template place and fill it; the
 * tests then look at the children or send clicks and messages. The store and the table of control
 * classes are static state, which the fixture sets up before a test and puts back after it.
 */
#include "framework/bitmap_font.h"
#include "framework/dialog_box.h"
#include "framework/dialog_store.h"
#include "framework/gui_button.h"
#include "framework/gui_list_box.h"
#include "framework/gui_static_text.h"
#include "framework/tests/desktop_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using Strings = std::vector<std::string>;

// A control class whose creation is refused.
class RefusedWindow : public KGuiWindow {
    DECLARE_DYNCREATE(RefusedWindow)
public:
    // The -1 makes the creation fail; the dialog then leaves the control out without a report.
    int OnCreate(KGuiCreateParams*) override { return -1; }
};
IMPLEMENT_DYNCREATE(RefusedWindow, KGuiWindow)

// A dialog that keeps the commands its controls send.
class Owner : public KGuiDialogBox {
public:
    // Records first and then hands on, since the base class must still do its part: nothing here
    // sets m_result.
    i32 OnControlCommand(i32 id, u32 code, LPARAM lParam) override
    {
        commands.push_back({id, code});
        return KGuiDialogBox::OnControlCommand(id, code, lParam);
    }
    std::vector<std::pair<i32, u32>> commands;
};

const char* kScript = R"(
#DEFINE FNT 1
#DEFINE LIT 2
#DEFINE EDGE 3
ENUM dialogs { D100 = 100, D101, D102, D103, D104, D105, D106, D107 };
FONT FNT font:Afont 1 0
FONT LIT lit:Alit 1 0
FRAME EDGE gui:Abutton 1 1 1 1
DEFAULTFONT FNT
DEFAULTNORMALFONT FNT
DEFAULTHIGHLIGHTFONT LIT

DIALOG D100 4 2 SIZE 24 20 TRANSPARENT BEGIN
  BUTTON 1 2 2 0 0 gui:Abutton END
  TEXT 2 2 12 -1 0 "ab" END
END
DIALOG D101 3 3 BACKGROUND gui:Agrow BEGIN END
DIALOG D102 0 0 SIZE 32 24 BEGIN
  LISTBOX 1 4 0 -1 10 END
  LISTBOX 2 20 0 10 10 END
  LISTBOX 3 0 0 0 5 END
END
DIALOG D103 0 0 SIZE 32 24 BEGIN
  TEXT 1 0 0 0 0 a END
  FRAME 2 EDGE 0 0 5 5 END
  TEXT 3 0 8 0 0 b END
END
DIALOG D104 0 0 SIZE 32 24 BEGIN
  BUTTON 1 0 0 0 0 gui:Abutton HIDDEN END
  TEXT 2 0 8 0 0 a END
END
DIALOG D105 0 0 SIZE 32 24 BEGIN
  BUTTON 1 0 0 0 0 gui:Ithumb END
  HORZSLIDER 2 0 8 20 14 gui:Abutton 0 10 5 END
  IMAGE 3 0 16 0 0 gui:Anone END
  TEXTBUTTON 4 10 0 30 8 go BACKGROUND gui:Ired END
END
DIALOG D106 0 0 SIZE 32 24 BEGIN
  BUTTON 1 0 0 0 0 gui:Abutton END
  BUTTON 2 10 0 0 0 gui:Abutton CHECKBOX END
  EDITFIELD 3 0 10 30 20 8 END
END
DIALOG D107 0 0 SIZE 32 24 BEGIN
  EDITFIELD 1 0 0 30 8 8 OUTPUTCHARACTER # END
  HORZSLIDER 2 0 10 30 14 gui:Ithumb 0 100 40 END
  VERTSLIDER 3 0 16 4 24 gui:Ithumb -5 5 -2 END
END
)";

class DialogBox : public framework_testing::DesktopTest {
protected:
    // Copies the class table so that the destructor can undo what a test changes in it, then loads
    // the script, which must give no report. The list is emptied even if it did, so a test
    // compares only the reports of its own dialogs.
    DialogBox()
    {
        std::copy(std::begin(KGuiDialogBox::s_controlClasses), std::end(KGuiDialogBox::s_controlClasses), classes_.begin());
        KGuiDialogStore::Create();
        testing_support::writeFile(ProgramFile("menu.ini"), kScript);
        KGuiDialogStore::LoadScript("menu.ini");
        EXPECT_EQ(manager.reports, Strings{});
        manager.reports.clear();
    }
    ~DialogBox() override
    {
        // The windows go before the store because they use its objects directly: a text's font is
        // the very pointer that FindFont returns.
        desktop.reset();
        KGuiDialogStore::Destroy();
        std::copy(classes_.begin(), classes_.end(), std::begin(KGuiDialogBox::s_controlClasses));
    }

    // A full-screen dialog of the id, built from its template.
    Owner* Build(i32 id)
    {
        auto* dialog = new Owner;
        EXPECT_TRUE(dialog->Create(0, WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, id));
        dialog->CreateFromTemplate(id);
        return dialog;
    }
    static std::vector<i32> ChildIds(KGuiWindow* w)
    {
        std::vector<i32> ids;
        for (KGuiWindow* c = w->m_firstChild; c; c = c->m_nextSibling)
            ids.push_back(c->m_id);
        return ids;
    }

private:
    std::array<const CRuntimeClass*, 9> classes_;
};

TEST_F(DialogBox, ATransparentDialogWithoutBackgroundDrawsOnlyItsControls)
{
    Owner* dialog = Build(100);
    // A new dialog has an element at 0, as the test of the unknown dialog shows; the template has
    // to take it away for the root to show through.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog->GetElement(i), nullptr) << i;
    EXPECT_TRUE(dialog->m_exStyle & WS_EX_TRANSPARENT);
    EXPECT_EQ(dialog->m_windowRect, (RECT{4, 2, 28, 22}));
    EXPECT_EQ(ChildIds(dialog), (std::vector<i32>{1, 2}));
    KGuiWindow* button = GetDlgItem(dialog, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_windowRect, (RECT{2, 2, 10, 8}));  // sized to its animation
    EXPECT_TRUE(GetDlgItem(dialog, 2)->IsKindOf(RUNTIME_CLASS(KGuiStaticText)));
    // The text without a font of its own takes the dialog's.
    EXPECT_EQ(static_cast<KGuiStaticText*>(GetDlgItem(dialog, 2))->TextBlock().GetFont(1), KGuiDialogStore::FindFont(1));
    EXPECT_EQ(desktop->GetFocus(), button);  // the first child

    Render();
    EXPECT_EQ(Line(4, 0, 12), "------rrrrrr");  // the root shows around the button
    // The text starts at 2 + 12 = 14 and its pictures two rows lower, so row 17 cuts through them.
    // The a fills columns 6 to 10, column 11 is the spacing of 1, and b starts at 12.
    EXPECT_EQ(Line(17, 4, 14), "--rrrrr-gg");    // "ab" from (2, 12) of the dialog, two rows down
}

TEST_F(DialogBox, ABackgroundPlacesAndSizesTheDialog)
{
    Owner* dialog = Build(101);
    EXPECT_EQ(dialog->m_id, 101);
    // The script gives no SIZE, so the 12 x 10 frame of the animation decides: 3 + 12 = 15 and 3 +
    // 10 = 13.
    EXPECT_EQ(dialog->m_windowRect, (RECT{3, 3, 15, 13}));
    Render();
    EXPECT_EQ(Line(5, 0, 18), "---yyyyyyyyyyyy---");
}

TEST_F(DialogBox, ControlEdgesComeFromTheClientAreaAndNeverGoBackwards)
{
    Owner* dialog = Build(102);
    struct Case {
        i32 id, width, height;
    };
    // The last two numbers of a list box are its right and bottom edges, not a size. -1 reaches to
    // the edge of the client area, 32 - 4 = 28 wide; a right edge of 10 with a left edge of 20
    // gives width 0, not -10.
    for (const Case& c : {Case{1, 28, 10}, Case{2, 0, 10}, Case{3, 0, 5}}) {
        const RECT r = GetDlgItem(dialog, c.id)->m_clientRect;
        EXPECT_EQ(r.Width(), c.width) << c.id;
        EXPECT_EQ(r.Height(), c.height) << c.id;
    }
}

TEST_F(DialogBox, AFrameMakesNoWindowAndHiddenControlsStayHidden)
{
    Owner* frames = Build(103);
    EXPECT_EQ(ChildIds(frames), (std::vector<i32>{1, 3}));
    EXPECT_EQ(desktop->GetFocus(), GetDlgItem(frames, 1));  // a static text takes the focus too
    // The first dialog is destroyed here so that the focus of its text cannot show up in the null
    // check below.
    desktop->DestroyWindow(frames);

    Owner* hidden = Build(104);
    KGuiWindow* button = GetDlgItem(hidden, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsVisible());
    EXPECT_EQ(desktop->GetFocus(), nullptr);  // a hidden first child takes no focus
    desktop->ShowWindow(button, 1);
    EXPECT_TRUE(button->IsVisible());
}

TEST_F(DialogBox, ResourcesOfTheWrongKindAreReportedAndNotUsed)
{
    // A button, an image and the background of a text button need an animation, a slider needs an
    // image. D105 gives them the other kind or a name that does not exist, and the four windows
    // are made all the same.
    Owner* dialog = Build(105);
    EXPECT_EQ(ChildIds(dialog), (std::vector<i32>{1, 2, 3, 4}));
    EXPECT_EQ(manager.reports,
              (Strings{"menu.ini: Line 33: control 1: the animation gui:Ithumb is missing or of another kind.\n",
                       "menu.ini: Line 34: control 2: the image gui:Abutton is missing or of another kind.\n",
                       "menu.ini: Line 35: control 3: the animation gui:Anone is missing or of another kind.\n",
                       "menu.ini: Line 36: control 4: the background gui:Ired is missing or no animation.\n"}));
    Render();  // draws what there is
}

TEST_F(DialogBox, EditsTakeTheScriptsPasswordCharacterAndSlidersTheirRangeAndPosition)
{
    Owner* dialog = Build(107);
    EXPECT_EQ(manager.reports, Strings{});
    KGuiWindow* edit = GetDlgItem(dialog, 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), '#');

    const struct {
        i32 id;
        LRESULT min, max, position;
    } sliders[] = {{2, 0, 100, 40}, {3, -5, 5, -2}};
    for (const auto& s : sliders) {
        KGuiWindow* slider = GetDlgItem(dialog, s.id);
        ASSERT_NE(slider, nullptr) << s.id;
        EXPECT_EQ(desktop->SendMessage(slider, TBM_GETRANGEMIN, 0, 0), s.min) << s.id;
        EXPECT_EQ(desktop->SendMessage(slider, TBM_GETRANGEMAX, 0, 0), s.max) << s.id;
        EXPECT_EQ(desktop->SendMessage(slider, TBM_GETPOS, 0, 0), s.position) << s.id;
    }

    // An edit field without the statement shows its text as it is.
    Owner* plain = Build(106);
    EXPECT_EQ(desktop->SendMessage(GetDlgItem(plain, 3), EM_GETPASSWORDCHAR, 0, 0), 0);
    Render();
}

TEST_F(DialogBox, AnUnknownDialogLeavesTheWindowAsItWas)
{
    Owner* dialog = Build(999);
    EXPECT_EQ(dialog->m_id, 999);
    EXPECT_EQ(dialog->m_windowRect, (RECT{0, 0, kWidth, kHeight}));
    EXPECT_NE(dialog->GetElement(0), nullptr);
    EXPECT_EQ(dialog->m_firstChild, nullptr);
    EXPECT_EQ(manager.reports, Strings{"The dialog script holds no dialog 999.\n"});
}

TEST_F(DialogBox, ControlsThatCannotBeMadeAreLeftOut)
{
    auto* dialog = new Owner;
    ASSERT_TRUE(dialog->Create(0, WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, 103));
    // This map belongs to the one dialog and goes by control id, while the static table used below
    // goes by control type. Id 1 gets a class that refuses creation, which passes without a
    // report; id 3 gets one that is no window, which is reported.
    dialog->m_controlClasses = {{1, RUNTIME_CLASS(RefusedWindow)}, {3, RUNTIME_CLASS(KGfxFont)}};
    EXPECT_EQ(dialog->FindControlClass(3), RUNTIME_CLASS(KGfxFont));
    EXPECT_EQ(dialog->FindControlClass(2), nullptr);
    dialog->CreateFromTemplate(103);
    EXPECT_EQ(dialog->m_firstChild, nullptr);
    EXPECT_EQ(manager.reports, Strings{"menu.ini: Line 26: control 3: its class makes no window.\n"});
    Render();

    // A class put in the table for a type is set up only as far as it is
    // of the kind the type needs.
    KGuiDialogBox::s_controlClasses[1] = RUNTIME_CLASS(KGuiButton);
    // Controls 1 and 3 of D103 are texts, so entry 1 of the table now turns them into buttons. The
    // change outlives the dialog until the fixture's destructor restores the table.
    Owner* plain = Build(103);
    EXPECT_EQ(ChildIds(plain), (std::vector<i32>{1, 3}));
    EXPECT_TRUE(GetDlgItem(plain, 1)->IsKindOf(RUNTIME_CLASS(KGuiButton)));
    Render();
}

TEST_F(DialogBox, ControlsReportToTheDialog)
{
    Owner* dialog = Build(106);
    Render();
    // The buttons cover x 0 to 7 and x 10 to 17, so each click lands on one of them. m_result
    // stays 0 as long as m_resultOnButton is not set.
    Click(3, 3);
    Click(13, 3);
    EXPECT_EQ(dialog->commands, (std::vector<std::pair<i32, u32>>{{1, BN_CLICKED}, {2, BN_CLICKED}}));
    EXPECT_EQ(static_cast<KGuiButton*>(GetDlgItem(dialog, 2))->GetCheck(), 1);
    EXPECT_EQ(dialog->m_result, 0);

    // With the result taken from buttons, a button's command sets it and an
    // edit field's does not.
    dialog->m_resultOnButton = 1;
    dialog->commands.clear();
    Click(2, 12);
    Key('A', 'a');
    Click(3, 3);
    EXPECT_EQ(dialog->m_result, 1);
    // The button click above overwrites whatever the typing did to m_result, so it is set back to
    // 0 and the edit field's EN_CHANGE is sent alone.
    dialog->m_result = 0;
    desktop->SendMessage(dialog, WM_COMMAND, MakeWParam(3, EN_CHANGE), 0);
    EXPECT_EQ(dialog->m_result, 0);
    EXPECT_EQ(desktop->SendMessage(dialog, WM_COMMAND, MakeWParam(2, BN_CLICKED), 0), 1);
    EXPECT_EQ(dialog->m_result, 2);
}

}  // namespace
