/*
 * Drives buttons, static text and edits through the desktop and checks what they draw and what
 * they tell their parent. Each control sits in a Recorder that covers the screen and keeps the
 * commands and notices it receives as pairs of id and code. Input goes in as messages, Render
 * paints, and the picture is read back as one letter per colour. Records are cleared after the
 * setup, so that a test compares only what its own input caused.
 */
#include "framework/bitmap_font.h"
#include "framework/gui_button.h"
#include "framework/gui_edit.h"
#include "framework/gui_static_text.h"
#include "framework/tests/desktop_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::DesktopTest;
using framework_testing::Recorder;
using P = Recorder::Pair;

// The dialog lies at the screen's origin, so a control's position is also the one that the mouse
// and the pixel checks use.
class Controls : public DesktopTest {
protected:
    Controls() { dialog = Panel(root, {0, 0, kWidth, kHeight}, 0); }

    // A rectangle without width or height, such as {4, 4, 4, 4}, leaves the size to the control,
    // which takes it from its picture, text or font.
    template <typename Control>
    Control* Make(RECT r, u32 style = WS_VISIBLE | WS_TABSTOP, u32 exStyle = 0, i32 id = 21)
    {
        auto* c = new Control;
        EXPECT_TRUE(c->Create(exStyle, style, r.left, r.top, r.Width(), r.Height(), dialog, id));
        return c;
    }

    Recorder* dialog = nullptr;
};

TEST_F(Controls, ButtonsChangeTheirLookWithTheMouseAndClickOnARelease)
{
    // The look is the letter read at 6, 6 after the message has been handled and painted.
    struct Step {
        u32 msg;
        i32 x, y;
        char look;  // r normal, g hover, b pressed, k disabled
    };
    struct Case {
        const char* name;
        u32 type;
        u8 checked;
        std::vector<Step> steps;
        std::vector<P> commands;
        u8 checkAfter;
    };
    const u32 M = WM_MOUSEMOVE, D = WM_LBUTTONDOWN, U = WM_LBUTTONUP;
    // A held push button goes back to r when the mouse leaves it and to b when it returns, and
    // only a release inside sends the command. A held toggle shows the look it is about to take: b
    // on its way to checked, r on its way to unchecked.
    const Case cases[] = {
        {"push: pressed look follows the capture", KGUI_PUSH_BUTTON, 0,
         {{M, 6, 6, 'g'}, {D, 6, 6, 'b'}, {M, 20, 20, 'r'}, {M, 6, 6, 'b'}, {U, 6, 6, 'g'}, {M, 20, 20, 'r'}}, {{21, BN_CLICKED}}, 0},
        {"push: released outside", KGUI_PUSH_BUTTON, 0, {{M, 6, 6, 'g'}, {D, 6, 6, 'b'}, {U, 20, 20, 'r'}}, {}, 0},
        {"toggle: checked by a click", KGUI_TOGGLE_BUTTON, 0, {{M, 6, 6, 'g'}, {D, 6, 6, 'b'}, {U, 6, 6, 'b'}, {M, 20, 20, 'b'}},
         {{21, BN_CLICKED}}, 1},
        {"toggle: unchecked by a click", KGUI_TOGGLE_BUTTON, 1, {{M, 6, 6, 'b'}, {D, 6, 6, 'r'}, {U, 6, 6, 'g'}, {M, 20, 20, 'r'}},
         {{21, BN_CLICKED}}, 0},
        {"toggle: checked one released outside", KGUI_TOGGLE_BUTTON, 1, {{D, 6, 6, 'r'}, {U, 20, 20, 'r'}}, {}, 1},
        {"another type only reports", 7, 0, {{M, 6, 6, 'r'}, {D, 6, 6, 'r'}, {U, 6, 6, 'r'}}, {{21, BN_CLICKED}}, 0},
    };
    for (const Case& c : cases) {
        auto* button = Make<KGuiImageButton>({4, 4, 4, 4});
        button->SetAnimation(manager.GetAnimation("gui:Abutton"));
        // The picture makes the window 8 by 6, so 6, 6 lies inside it and 20, 20 outside.
        EXPECT_EQ(button->m_windowRect, (RECT{4, 4, 12, 10}));
        button->SetType(c.type);
        if (c.checked)
            button->SetCheck(1);
        dialog->Clear();
        for (const Step& s : c.steps) {
            Mouse(s.msg, s.x, s.y, s.msg == D ? WPARAM{MK_LBUTTON} : 0);
            Render();
            EXPECT_EQ(Letter(At(6, 6)), s.look) << c.name << " after " << s.msg << " at " << s.x;
        }
        EXPECT_EQ(dialog->commands, c.commands) << c.name;
        EXPECT_EQ(button->GetCheck(), c.checkAfter) << c.name;
        // A release must give the capture back even outside the button, or the next input would
        // still go to it.
        EXPECT_EQ(desktop->GetCapture(), nullptr) << c.name;
        // The next case puts its button on the same spot, so this one has to go first.
        button->DestroyWindow();
    }
}

TEST_F(Controls, EnterOrSpaceOnKeyUpClicksAFocusedButtonOnce)
{
    auto* button = Make<KGuiButton>({4, 4, 12, 10});
    desktop->SetFocus(button);
    dialog->Clear();
    // Pressing the key sends nothing yet; the command comes with its release.
    KeyDown(VK_RETURN);
    EXPECT_TRUE(dialog->commands.empty());
    Key(VK_RETURN);
    Key(VK_SPACE, ' ');
    Key('A', 'a');
    // Three keys give two clicks: one for Enter, one for Space, none for the letter.
    EXPECT_EQ(dialog->commands, (std::vector<P>{{21, BN_CLICKED}, {21, BN_CLICKED}}));
    EXPECT_TRUE(dialog->notices.empty());  // buttons send no focus notices of their own
}

TEST_F(Controls, BmClickClicksAButtonWhereverItLies)
{
    auto* inner = Panel(dialog, {10, 7, 30, 22}, 0);  // the button's parent is not at the screen's origin
    auto* button = new KGuiButton;
    button->Create(0, WS_VISIBLE | WS_BORDER, 6, 5, 3, 2, inner, 33);
    inner->Clear();
    EXPECT_EQ(desktop->SendMessage(button, BM_CLICK, 0, 0), 0);
    EXPECT_EQ(inner->commands, (std::vector<P>{{33, BN_CLICKED}}));
    // The click gives the button the focus although it has no tab stop.
    EXPECT_EQ(desktop->GetFocus(), button);
}

TEST_F(Controls, NotifyingButtonsTellDoubleClicksAndFocus)
{
    auto* plain = Make<KGuiButton>({0, 0, 8, 6}, WS_VISIBLE | WS_TABSTOP, 0, 1);
    auto* notifying = Make<KGuiButton>({8, 0, 16, 6}, WS_VISIBLE | WS_TABSTOP | BS_NOTIFY, 0, 2);
    dialog->Clear();
    desktop->SetFocus(plain);
    desktop->SetFocus(notifying);
    desktop->SetFocus(plain);
    Mouse(WM_LBUTTONDBLCLK, 2, 2);
    Mouse(WM_LBUTTONDBLCLK, 10, 2);
    // The first button has the same focus changes and its own double click, but without BS_NOTIFY
    // nothing with id 1 arrives. The double click on the second doesn't move the focus, or another
    // BN_SETFOCUS would stand before the last entry.
    EXPECT_EQ(dialog->commands, (std::vector<P>{{2, BN_SETFOCUS}, {2, BN_KILLFOCUS}, {2, BN_DOUBLECLICKED}}));
}

TEST_F(Controls, ATextButtonFitsItsLabelAndLightsItUnderTheMouse)
{
    auto* button = Make<KGuiTextButton>({2, 3, 2, 3}, WS_VISIBLE | WS_TABSTOP, WS_EX_TRANSPARENT);
    button->SetFonts(&font, &lit);
    button->SetText("ab");
    EXPECT_EQ(button->m_windowRect, (RECT{2, 3, 2 + 12, 3 + 9}));  // 5 + 1 + 6 wide, one 9-pixel line
    Render();
    // Line reads row 5 from column 0 up to, but not including, 16. The first letter covers 2 to 6,
    // column 7 is the spacing, and the second covers 8 to 13.
    EXPECT_EQ(Line(5, 0, 16), "--rrrrr-gggggg--");
    // While the mouse is over the button the label is drawn in the second font given to SetFonts.
    Mouse(WM_MOUSEMOVE, 4, 6);
    Render();
    EXPECT_EQ(Line(5, 0, 16), "--wwwww-wwwwww--");

    // Centred in a wider button with a border.
    auto* wide = new KGuiTextButton;
    wide->Create(0, WS_VISIBLE | WS_BORDER, 0, 12, 20, 9, dialog, 5);
    wide->SetFonts(&font, nullptr);
    wide->SetHAlign(1);
    wide->SetText("a");
    // The border adds 3 pixels on each side to the 20 by 9 given to Create, which makes the window
    // 26 by 15.
    EXPECT_EQ(wide->m_windowRect, (RECT{0, 12, 26, 27}));  // keeps its size
    Render();
    // Client area from x 3; the text block is as wide as the window (26):
    // the letter starts (26 - 5) / 2 = 10 into it.
    EXPECT_EQ(Line(12 + 3 + 2, 10, 22), "---rrrrr----");
}

TEST_F(Controls, StaticTextTakesTheSizeOfItsTextAndFollowsItsWindow)
{
    auto* text = Make<KGuiStaticText>({1, 1, 1, 1}, WS_VISIBLE, WS_EX_TRANSPARENT);
    text->SetFonts(&font, nullptr);
    EXPECT_TRUE(text->SetText("ab|c"));
    EXPECT_EQ(text->m_windowRect, (RECT{1, 1, 1 + 12, 1 + 19}));  // two lines: 2 x 10 - 1
    Render();
    EXPECT_EQ(Line(3, 0, 14), "-rrrrr-gggggg-");
    EXPECT_EQ(Line(13, 0, 14), "-bbbbbbb------");

    // The text must move along with its window: its first letter now starts at x 10, and the row
    // that was 3 is 4.
    desktop->MoveWindow(text, 10, 2, 12, 19);
    Render();
    EXPECT_EQ(Line(4, 8, 24), "--rrrrr-gggggg--");

    // Sized to its content: the first line only.
    text->SizeToContent();
    EXPECT_EQ(text->m_windowRect, (RECT{10, 2, 22, 11}));
    EXPECT_EQ(text->TextBlock().LineCount(), 1);

    // With no text it keeps its size.
    text->ClearText();
    text->SetText("");
    EXPECT_EQ(text->m_windowRect, (RECT{10, 2, 22, 11}));
    text->RemoveLine(5);
}

TEST_F(Controls, EditsTakeCharactersUpToTheLimitAndTellTheOwner)
{
    struct Input {
        u32 msg;  // WM_CHAR or WM_KEYDOWN
        u32 code;
    };
    struct Case {
        const char* name;
        i32 limit;
        bool readOnly;
        std::vector<Input> input;
        std::string text;
        std::vector<u32> codes;
    };
    const u32 C = WM_CHAR, K = WM_KEYDOWN;
    // In the first case the fourth letter finds three in place, so it is dropped and EN_MAXTEXT
    // goes out instead of EN_CHANGE. In the second, five of the eight codes are dropped without
    // any report. With a limit of 0 the very first letter is one too many.
    const Case cases[] = {
        {"typing up to the limit", 3, false, {{C, 'a'}, {C, 'b'}, {C, 'c'}, {C, 'a'}}, "abc", {EN_CHANGE, EN_CHANGE, EN_CHANGE, EN_MAXTEXT}},
        {"only 32 to 125 and Latin-1's letters are typed", 8, false,
         {{C, 31}, {C, ' '}, {C, '}'}, {C, '~'}, {C, 0x9F}, {C, 0xFC}, {C, 256}, {C, 8}}, " }\xFC",
         {EN_CHANGE, EN_CHANGE, EN_CHANGE}},
        {"backspace, also on an empty text", 8, false, {{C, 'a'}, {K, VK_BACK}, {K, VK_BACK}}, "", {EN_CHANGE, EN_CHANGE, EN_CHANGE}},
        {"enter is told, the text stays", 8, false, {{C, 'a'}, {K, VK_RETURN}, {K, 'X'}}, "a", {EN_CHANGE, EN_RETURN}},
        {"read-only takes nothing", 8, true, {{C, 'a'}, {K, VK_BACK}, {K, VK_RETURN}}, "", {}},
        {"a limit of 0", 0, false, {{C, 'a'}}, "", {EN_MAXTEXT}},
    };
    for (const Case& c : cases) {
        auto* edit = Make<KGuiEdit>({2, 2, 30, 12}, WS_VISIBLE | WS_TABSTOP, WS_EX_TRANSPARENT, 9);
        edit->Setup(&font, c.limit);
        edit->SetReadOnly(c.readOnly);
        // The input below names no window and so goes to the focus. The record is cleared
        // afterwards, since taking the focus is reported too.
        desktop->SetFocus(edit);
        dialog->Clear();
        for (const Input& in : c.input)
            desktop->SendMessage(nullptr, in.msg, in.code, 1);
        EXPECT_EQ(edit->Text(), c.text) << c.name;
        std::vector<u32> codes;
        for (const P& command : dialog->commands) {
            EXPECT_EQ(command.first, 9u);
            codes.push_back(command.second);
        }
        EXPECT_EQ(codes, c.codes) << c.name;
        edit->DestroyWindow();
    }
}

TEST_F(Controls, EditMessagesKeepTheTextWithinTheLimit)
{
    auto* edit = Make<KGuiEdit>({2, 2, 30, 12});
    edit->Setup(&font, 5);
    edit->SetText("abcabcabc");
    EXPECT_EQ(edit->Text(), "abcab");
    // Five characters and the closing zero. The buffer's address goes in wParam, not in lParam as
    // in Windows.
    char line[6];
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETLINE, reinterpret_cast<WPARAM>(line), 0), 5);
    EXPECT_STREQ(line, "abcab");
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 5);

    EXPECT_EQ(desktop->SendMessage(edit, EM_LIMITTEXT, 2, 0), 0);
    EXPECT_EQ(edit->Text(), "");  // a new limit empties the text
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 2);
    // This value doesn't fit in 32 bits, and cut to them it would be 0; the limit must come out as
    // the maximum instead.
    desktop->SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(1) << 40, 0);
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETLIMITTEXT, 0, 0), KGUI_EDIT_MAX_CHARS);

    edit->SetPasswordChar(0xAA);
    // 0xAA is 170, and as a signed byte 170 - 256 = -86.
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), -86);  // sign-extended
    EXPECT_EQ(desktop->SendMessage(edit, EM_SETMODIFY, 1, 0), 0);
    EXPECT_EQ(desktop->SendMessage(edit, EM_GETMODIFY, 0, 0), 1);
    EXPECT_EQ(desktop->SendMessage(edit, EM_CANUNDO, 0, 0), 0);
    EXPECT_EQ(desktop->SendMessage(edit, EM_CHARFROMPOS, 0, 0), -1);

    // A command sent to the edit goes on to its owner.
    dialog->Clear();
    EXPECT_EQ(desktop->SendMessage(edit, WM_COMMAND, MakeWParam(4, 2), 0), 0);
    EXPECT_EQ(dialog->commands, (std::vector<P>{{4, 2}}));
}

TEST_F(Controls, AnEditSizesItselfFromItsFont)
{
    auto* edit = Make<KGuiEdit>({3, 4, 3, 4});
    edit->Setup(&font, 4);
    // Four cells of the nominal width 9 and the spacing 1; the line height 9.
    EXPECT_EQ(edit->m_windowRect, (RECT{3, 4, 43, 13}));
    // The text rectangle counts from the edit's own corner, not from the screen's.
    EXPECT_EQ(edit->m_textRect, (RECT{0, 0, 40, 9}));
}

TEST_F(Controls, AFocusedEditShowsTheTailWithTheCaretAndAPasswordEditMasks)
{
    auto* edit = Make<KGuiEdit>({0, 0, 20, 9});
    edit->Setup(&font, 20);
    // The letters are 5, 6 and 7 wide: twice 18 and five gaps make 41. The first three with two
    // gaps are exactly the edit's 20.
    edit->SetText("abcabc");  // 41 wide
    Render();
    EXPECT_EQ(Line(3, 0, 20), "rrrrr-gggggg-bbbbbbb");  // unfocused: from the first letter

    dialog->Clear();
    Click(2, 2);
    EXPECT_EQ(desktop->GetFocus(), edit);
    EXPECT_EQ(dialog->notices, (std::vector<P>{{21, KGUI_NOTIFY_SETFOCUS}, {21, KGUI_NOTIFY_CLICKED}}));
    EXPECT_EQ(dialog->commands, (std::vector<P>{{21, EN_SETFOCUS}}));
    Render();
    // "bc" is the longest tail that leaves 2 pixels ("abc" is 20 wide):
    // 14 wide, the caret one pixel after it.
    EXPECT_EQ(Line(3, 0, 20), "gggggg-bbbbbbb-w----");
    EXPECT_EQ(Line(0, 15, 16), "w");
    EXPECT_EQ(Line(9, 15, 16), "-");  // the caret is one line high

    // The caret blinks every half second while focused.
    s_now += 400;
    desktop->AnimateAll();
    Render();
    EXPECT_EQ(Line(3, 15, 16), "w");
    s_now += 101;
    desktop->AnimateAll();
    Render();
    EXPECT_EQ(Line(3, 15, 16), "-");

    // A password edit shows one mask per character, from the first.
    edit->SetPasswordChar('a');
    edit->SetText("cbc");
    Render();
    // Three masks of 5 and two gaps take 17 pixels, where the letters themselves would take 22.
    EXPECT_EQ(Line(3, 0, 20), "rrrrr-rrrrr-rrrrr---");

    desktop->SetFocus(nullptr);
    EXPECT_EQ(dialog->commands.back(), (P{21, EN_KILLFOCUS}));
    EXPECT_EQ(dialog->notices.back(), (P{21, KGUI_NOTIFY_KILLFOCUS}));
}

}  // namespace
