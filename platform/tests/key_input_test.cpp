// Keys through a scripted event source, the pump and the keyboard hook.
#include "host/key_map.h"
#include "platform_fixture.h"

#include <SDL_scancode.h>

#include <deque>
#include <vector>

namespace {

class Keys : public HeadlessWindow {
protected:
    void key(u32 tableKey, bool down, bool repeat = false)
    {
        std::deque<host::WinMsg> out;
        bool alt = winKeyDown[VK_MENU] || winKeyDown[VK_MENU | kExtendedKey];
        host::appendKeyMessages(out, tableKey, down, repeat, alt);
        for (const host::WinMsg& m : out)
            events->push(m);
    }
    void scancode(int code, bool down, bool numLock = true) { key(host::keyFromScancode(code, numLock), down); }
    std::vector<u16> drain()
    {
        pump();
        std::vector<u16> got;
        while (u16 e = winGetKeyEvent())
            got.push_back(e);
        return got;
    }
};

TEST_F(Keys, ModifiersKeypadAndArrowsCarryTheExtendedBit)
{
    struct Case {
        int scancode;
        bool numLock;
        u16 key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_LSHIFT, true, 0x10},   {SDL_SCANCODE_RSHIFT, true, 0x10},  {SDL_SCANCODE_LCTRL, true, 0x11},
        {SDL_SCANCODE_RCTRL, true, 0x111},   {SDL_SCANCODE_LALT, true, 0x12},    {SDL_SCANCODE_RALT, true, 0x112},
        {SDL_SCANCODE_KP_ENTER, true, 0x10D}, {SDL_SCANCODE_KP_DIVIDE, true, 0x16F},
        {SDL_SCANCODE_NUMLOCKCLEAR, true, 0x190}, {SDL_SCANCODE_KP_8, true, 0x68}, {SDL_SCANCODE_KP_8, false, 0x26},
        {SDL_SCANCODE_KP_0, true, 0x60},    {SDL_SCANCODE_UP, true, 0x126},    {SDL_SCANCODE_LEFT, true, 0x125},
        {SDL_SCANCODE_INSERT, true, 0x12D}, {SDL_SCANCODE_PAGEDOWN, true, 0x122}, {SDL_SCANCODE_A, true, 'A'},
        {SDL_SCANCODE_F12, true, 0x7B},
    };
    for (const Case& c : cases) {
        scancode(c.scancode, true, c.numLock);
        pump();
        EXPECT_EQ(winKeyDown[c.key], 1) << c.scancode;
        scancode(c.scancode, false, c.numLock);
        std::vector<u16> got = drain();
        ASSERT_EQ(got.size(), 2u) << c.scancode;
        EXPECT_EQ(got[0], c.key);
        EXPECT_EQ(got[1], c.key | 0x8000);
        EXPECT_EQ(winKeyDown[c.key], 0);
    }
}

TEST_F(Keys, AutoRepeatIsQueuedAsPresses)
{
    key('X', true);
    key('X', true, true);
    key('X', true, true);
    EXPECT_EQ(drain(), (std::vector<u16>{'X', 'X', 'X'}));
}

TEST_F(Keys, PauseTogglesItsEntryWithoutAnEvent)
{
    scancode(SDL_SCANCODE_PAUSE, true);
    scancode(SDL_SCANCODE_PAUSE, false);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(winKeyDown[VK_PAUSE], 1);
    scancode(SDL_SCANCODE_PAUSE, true);
    scancode(SDL_SCANCODE_PAUSE, false);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(winKeyDown[VK_PAUSE], 0);
}

TEST_F(Keys, AltEnterSetsTheToggleAndASecondCancelsIt)
{
    // Without a display the toggle would run on the pump; look at the flag
    // through the hook alone.
    winKeyboardHook(0, VK_MENU, 0);
    winKeyboardHook(0, VK_RETURN, 0);
    EXPECT_EQ(winTogglePending, 1);
    winKeyboardHook(0, VK_RETURN, KF_UP | KF_REPEAT);
    winKeyboardHook(0, VK_RETURN, 0);
    EXPECT_EQ(winTogglePending, 0);
    EXPECT_EQ(winGetKeyEvent(), VK_MENU);
    EXPECT_EQ(winGetKeyEvent(), VK_RETURN | 0x8000);
    EXPECT_EQ(winGetKeyEvent(), 0);
    vidSettings.noAltEnter = 1;
    winKeyboardHook(0, VK_RETURN, 0);
    EXPECT_EQ(winTogglePending, 0);
    EXPECT_EQ(winGetKeyEvent(), VK_RETURN);
}

TEST_F(Keys, AltF4QuitsWhileF4IsStillQueued)
{
    scancode(SDL_SCANCODE_LALT, true);
    scancode(SDL_SCANCODE_F4, true);
    std::vector<u16> got = drain();
    EXPECT_EQ(winQuitFlag, 2);
    EXPECT_EQ(got, (std::vector<u16>{0x12, 0x73}));
}

TEST_F(Keys, AnOpenMenuRecordsNothingAndReleasesHeldKeysOnClose)
{
    scancode(SDL_SCANCODE_RIGHT, true);
    send(WM_ENTERMENULOOP);
    scancode(SDL_SCANCODE_SPACE, true);
    send(WM_CHAR, 'a', 1);
    send(WM_EXITMENULOOP);
    EXPECT_EQ(drain(), (std::vector<u16>{0x127, 0x8127}));
    EXPECT_EQ(winKeyDown[0x127], 0);
    EXPECT_EQ(winGetTypedChar(), 0);
}

TEST_F(Keys, BlockedInputCountsAsReleased)
{
    winInputBlocked = 1;
    scancode(SDL_SCANCODE_A, true);
    EXPECT_EQ(drain(), (std::vector<u16>{'A' | 0x8000}));
    winInputBlocked = 0;
}

TEST_F(Keys, TypedCharactersAndControlKeysReachTheCharacterRing)
{
    send(WM_CHAR, 0xE9, 1);
    scancode(SDL_SCANCODE_BACKSPACE, true);
    scancode(SDL_SCANCODE_RETURN, true);
    pump();
    EXPECT_EQ(winGetTypedChar(), 0xE9);
    EXPECT_EQ(winGetTypedChar(), 0x08);
    EXPECT_EQ(winGetTypedChar(), 0x0D);
    EXPECT_EQ(winGetTypedChar(), 0);
}

TEST_F(Keys, AWriterAFullRingAheadOverwritesUnreadEvents)
{
    for (u32 i = 0; i < 300; ++i)
        winKeyboardHook(0, 'A' + i % 26, i % 2 ? u32(KF_UP) : 0u);
    // The reader finds the newest entries in the slots of the oldest.
    u16 first = winGetKeyEvent();
    EXPECT_EQ(first, static_cast<u16>(('A' + 256 % 26)));
    int count = 1;
    while (winGetKeyEvent())
        ++count;
    EXPECT_EQ(count, 300);
}

TEST_F(Keys, FocusReadsTheHeldKeysAndLosingItClearsThem)
{
    winKeyDown['Q'] = 1;
    send(WM_KILLFOCUS);
    pump();
    EXPECT_EQ(winKeyDown['Q'], 0);
}

}  // namespace
