/*
 * Drives a MenuStrip with mouse positions and Escape and checks the window messages it appends to
 * a queue. A press on a title opens its popup, moving and releasing then choose an item, and each
 * call's return value tells whether the strip took the input or left it to the game.
 */
#include "host/menu_strip.h"

#include <gtest/gtest.h>

namespace host {
namespace {

MenuNode item(const char* text, std::uint32_t id, bool greyed = false)
{
    MenuNode node;
    node.text = text;
    node.id = id;
    node.greyed = greyed;
    return node;
}

MenuBar sampleBar()
{
    // The strip is given a pointer to this bar, so each test declares the bar first and it
    // outlives the strip.
    MenuBar bar;
    bar.attached = true;
    MenuNode game;
    game.kind = MenuNode::Kind::Popup;
    game.text = "&Game";
    game.children = {item("&Pause", 40401), item("Grey", 40402, true), item("E&xit", 40403)};
    MenuNode help;
    help.kind = MenuNode::Kind::Popup;
    help.text = "&Help";
    help.children = {item("Readme", 40500)};
    bar.items = {game, help};
    return bar;
}

TEST(MenuStrip, AClickOpensAndAnItemSendsItsCommand)
{
    MenuBar bar = sampleBar();
    MenuStrip strip;
    strip.setBar(&bar);
    std::deque<WinMsg> out;
    EXPECT_FALSE(strip.mouseDown(10, kMenuStripHeight + 50, out));   // below the strip: the game's
    ASSERT_TRUE(strip.mouseDown(10, 10, out));
    ASSERT_TRUE(strip.isOpen());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].msg, WM_INITMENU);
    EXPECT_EQ(out[1].msg, WM_ENTERMENULOOP);
    out.clear();
    // Letting go on the title that was just pressed leaves the popup open, so a click opens the
    // menu for good.
    EXPECT_TRUE(strip.mouseUp(10, 10, out));
    EXPECT_TRUE(out.empty());
    // The popup's first item lies just below the strip; the third one
    // (Exit) two items further down.
    int third = kMenuStripHeight + 2 + 2 * 18 + 9;
    // This is 2 + 2 * 18 + 9 = 47 below the strip: two rows of 18 and half of the third, so the
    // middle of that row.
    EXPECT_TRUE(strip.mouseMove(20, third, out));
    EXPECT_TRUE(strip.mouseUp(20, third, out));
    ASSERT_EQ(out.size(), 2u);
    // The menu loop ends before the command is sent.
    EXPECT_EQ(out[0].msg, WM_EXITMENULOOP);
    EXPECT_EQ(out[1].msg, WM_COMMAND);
    EXPECT_EQ(out[1].wParam, 40403u);
    EXPECT_FALSE(strip.isOpen());
}

TEST(MenuStrip, GreyedItemsSendNothingAndAClickOutsideCloses)
{
    MenuBar bar = sampleBar();
    MenuStrip strip;
    strip.setBar(&bar);
    std::deque<WinMsg> out;
    strip.mouseDown(10, 10, out);
    out.clear();
    int second = kMenuStripHeight + 2 + 18 + 9;
    strip.mouseUp(20, second, out);
    EXPECT_TRUE(out.empty());
    // A greyed item neither sends its command nor closes the popup.
    EXPECT_TRUE(strip.isOpen());
    EXPECT_TRUE(strip.mouseDown(600, 400, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].msg, WM_EXITMENULOOP);
    EXPECT_FALSE(strip.isOpen());
}

TEST(MenuStrip, HoveringAnotherTitleSwitchesAndEscapeCloses)
{
    MenuBar bar = sampleBar();
    MenuStrip strip;
    strip.setBar(&bar);
    std::deque<WinMsg> out;
    strip.mouseDown(10, 10, out);
    // The first title starts at 4 and takes its text's width plus 14; 5 more lands inside the
    // second title.
    int helpX = 4 + MenuStrip::textWidth("&Game") + 14 + 5;
    strip.mouseMove(helpX, 10, out);
    out.clear();
    // Hovering has switched to the second popup, so its first row is now under the mouse.
    strip.mouseUp(helpX + 10, kMenuStripHeight + 2 + 9, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].wParam, 40500u);
    strip.mouseDown(10, 10, out);
    out.clear();
    EXPECT_TRUE(strip.escape(out));
    // With nothing open, Escape is not taken.
    EXPECT_FALSE(strip.escape(out));
    // The strip reads the bar anew, so no second setBar is needed.
    bar.attached = false;
    EXPECT_FALSE(strip.mouseDown(10, 10, out));
}

}  // namespace
}  // namespace host
