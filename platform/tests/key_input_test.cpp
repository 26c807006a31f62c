// Keys through a scripted event source, the pump and the keyboard hook.
#include "host/key_map.h"
#include "platform_fixture.h"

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
    // A key by the name an input script gives it ("Left Alt", "F4").
    void named(const char* name, bool down) { key(host::keyFromName(name), down); }
    std::vector<u16> drain()
    {
        pump();
        std::vector<u16> got;
        while (u16 e = winGetKeyEvent())
            got.push_back(e);
        return got;
    }
};

// The table keys that the desktop's keys give (the host's key map), the
// extended ones (0x100 and up) among them, come through the messages whole.
TEST_F(Keys, ModifiersKeypadAndArrowsCarryTheExtendedBit)
{
    const u16 keys[] = {0x10, 0x11, 0x111, 0x12, 0x112, 0x10D, 0x16F, 0x190, 0x68,
                        0x26, 0x60, 0x126, 0x125, 0x12D, 0x122, 'A', 0x7B};
    for (const u16 k : keys) {
        key(k, true);
        pump();
        EXPECT_EQ(winKeyDown[k], 1) << k;
        key(k, false);
        std::vector<u16> got = drain();
        ASSERT_EQ(got.size(), 2u) << k;
        EXPECT_EQ(got[0], k);
        EXPECT_EQ(got[1], k | 0x8000);
        EXPECT_EQ(winKeyDown[k], 0);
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
    named("Pause", true);
    named("Pause", false);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(winKeyDown[VK_PAUSE], 1);
    named("Pause", true);
    named("Pause", false);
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
    named("Left Alt", true);
    named("F4", true);
    std::vector<u16> got = drain();
    EXPECT_EQ(winQuitFlag, 2);
    EXPECT_EQ(got, (std::vector<u16>{0x12, 0x73}));
}

TEST_F(Keys, AnOpenMenuRecordsNothingAndReleasesHeldKeysOnClose)
{
    named("Right", true);
    send(WM_ENTERMENULOOP);
    named("Space", true);
    send(WM_CHAR, 'a', 1);
    send(WM_EXITMENULOOP);
    EXPECT_EQ(drain(), (std::vector<u16>{0x127, 0x8127}));
    EXPECT_EQ(winKeyDown[0x127], 0);
    EXPECT_EQ(winGetTypedChar(), 0);
}

TEST_F(Keys, BlockedInputCountsAsReleased)
{
    winInputBlocked = 1;
    named("A", true);
    EXPECT_EQ(drain(), (std::vector<u16>{'A' | 0x8000}));
    winInputBlocked = 0;
}

TEST_F(Keys, TypedCharactersAndControlKeysReachTheCharacterRing)
{
    send(WM_CHAR, 0xE9, 1);
    named("Backspace", true);
    named("Return", true);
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
