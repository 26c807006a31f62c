/*
 * Checks the way from a key to its window messages in three separate steps: a name to a table
 * index, an SDL scancode to a table index, and an index to messages. An index is a Windows
 * virtual-key code, plus 0x100 for an extended key; 0 means that there is no such key.
 */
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
    // Names match in any case. The code 0x190 is accepted and 0x200 gives 0: eight bits and the
    // extended bit reach no further than 0x1FF.
    const Case cases[] = {
        {"Right", 0x127}, {"right", 0x127}, {"Space", 0x20},   {"ESCAPE", 0x1B},   {"F1", 0x70},
        {"a", 'A'},       {"Left Ctrl", 0x11}, {"Right Alt", 0x112}, {"Keypad Enter", 0x10D}, {"Pause", 0x13},
        {"0x25", 0x25},   {"0x190", 0x190}, {"0x200", 0},     {"0x", 0},          {"Bogus", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
}

// The keypad's digits follow Num Lock; the right-hand modifiers, the keypad's
// Enter and Divide and the cursor block carry the extended bit (0x100).
TEST(KeyMap, ScancodesGiveTableIndicesWithTheExtendedBit)
{
    struct Case {
        int scancode;
        bool numLock;
        std::uint32_t key;
    };
    // Keypad 8 is the digit 0x68 with Num Lock and the arrow 0x26 without, while the arrow key
    // itself is 0x126. The right Shift is an exception among the right-hand modifiers and has no
    // extended bit.
    const Case cases[] = {
        {SDL_SCANCODE_LSHIFT, true, 0x10},   {SDL_SCANCODE_RSHIFT, true, 0x10},  {SDL_SCANCODE_LCTRL, true, 0x11},
        {SDL_SCANCODE_RCTRL, true, 0x111},   {SDL_SCANCODE_LALT, true, 0x12},    {SDL_SCANCODE_RALT, true, 0x112},
        {SDL_SCANCODE_KP_ENTER, true, 0x10D}, {SDL_SCANCODE_KP_DIVIDE, true, 0x16F},
        {SDL_SCANCODE_NUMLOCKCLEAR, true, 0x190}, {SDL_SCANCODE_KP_8, true, 0x68}, {SDL_SCANCODE_KP_8, false, 0x26},
        {SDL_SCANCODE_KP_0, true, 0x60},    {SDL_SCANCODE_UP, true, 0x126},    {SDL_SCANCODE_LEFT, true, 0x125},
        {SDL_SCANCODE_INSERT, true, 0x12D}, {SDL_SCANCODE_PAGEDOWN, true, 0x122}, {SDL_SCANCODE_A, true, 'A'},
        {SDL_SCANCODE_F12, true, 0x7B},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromScancode(c.scancode, c.numLock), c.key) << c.scancode << (c.numLock ? "" : " without Num Lock");
}

TEST(KeyMessages, ExtendedBitReleaseAndControlCharacters)
{
    std::deque<WinMsg> out;
    // The three flags say whether the key is down, whether it repeats and whether Alt is held.
    appendKeyMessages(out, 0x112, true, false, true);
    appendKeyMessages(out, VK_RETURN, true, true, false);
    appendKeyMessages(out, 'A', false, false, false);
    // Three calls give four messages, because Return adds a WM_CHAR to its WM_KEYDOWN.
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
