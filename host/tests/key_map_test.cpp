#include "host/event_source.h"
#include "host/key_map.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

namespace host {
namespace {

TEST(KeyNames, NamesAndCodesGiveTableIndices)
{
    struct Case {
        const char* name;
        std::uint32_t key;
    };
    const Case cases[] = {
        {"Right", 0x127}, {"right", 0x127}, {"Space", 0x20},   {"ESCAPE", 0x1B},   {"F1", 0x70},
        {"a", 'A'},       {"Left Ctrl", 0x11}, {"Right Alt", 0x112}, {"Keypad Enter", 0x10D}, {"Pause", 0x13},
        {"0x25", 0x25},   {"0x190", 0x190}, {"0x200", 0},     {"0x", 0},          {"Bogus", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
}

TEST(KeyMessages, ExtendedBitReleaseAndControlCharacters)
{
    std::deque<WinMsg> out;
    appendKeyMessages(out, 0x112, true, false, true);
    appendKeyMessages(out, VK_RETURN, true, true, false);
    appendKeyMessages(out, 'A', false, false, false);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].msg, WM_SYSKEYDOWN);
    EXPECT_EQ(out[0].wParam, VK_MENU);
    EXPECT_TRUE(out[0].lParam & KF_EXTENDED);
    EXPECT_EQ(out[1].msg, WM_KEYDOWN);
    EXPECT_TRUE(out[1].lParam & KF_REPEAT);
    EXPECT_EQ(out[2].msg, WM_CHAR);
    EXPECT_EQ(out[2].wParam, VK_RETURN);
    EXPECT_EQ(out[3].msg, WM_KEYUP);
    EXPECT_TRUE(static_cast<std::uint32_t>(out[3].lParam) & KF_UP);
}

}  // namespace
}  // namespace host
