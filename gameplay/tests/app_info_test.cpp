/*
 * Drives the game's menu table through the platform's command handler and checks what each choice
 * changes. The fixture installs the table, finds an entry by its text and sends the matching
 * command number. The tests then read the global switches, the pause and quit state, or the path
 * handed to the shell opener.
 */
#include "engine/display.h"
#include "gameplay/app_info.h"
#include "gameplay/display_switches.h"
#include "gameplay_testing.h"
#include "host/sdl_window.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string opened;

// The game's menu run as the platform runs a choice from the menu bar, with
// folders of the test's own.
class GameMenu : public gameplay_testing::GameplayTest {
protected:
    void SetUp() override { platformHooks.appInfo = &GameAppInfo; }

    // Chooses the entry with this text, as a click on it does.
    void choose(const char* text)
    {
        u32 index = 0;
        // The index advances over entries without text too, because the command number is
        // kMenuItemBase plus the entry's position in the whole table.
        for (const MenuItem* item = GameAppInfo.menu; item->type != MENU_END; ++item, ++index)
            if (item->text && std::strcmp(item->text, text) == 0) {
                winMenuCommand(kMenuItemBase + index);
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }

private:
    // Names the globals that the tests below overwrite, the shell opener among them.
    testing_support::ScopedOverride<bool (*)(const char*), u8, u8, u8, u8, u8> keep_{
        host::shellOpen, UseMmx, HardwareAcceleration, AmbientLighting, winAppState, winQuitFlag};
};

TEST_F(GameMenu, TheVideoEntriesToggleTheDisplaySwitchesThatTheDisplayFindsByTheirIds)
{
    struct Case {
        const char* text;
        u16 id;
        u8* target;
    } cases[] = {
        {"Use &MMX Capabilities", MENU_ID_MMX, &UseMmx},
        {"Use &Hardware Acceleration", MENU_ID_HARDWARE, &HardwareAcceleration},
        {"Ambient &Lighting", MENU_ID_AMBIENT_LIGHTING, &AmbientLighting},
    };
    for (const Case& c : cases) {
        // Clearing all three first lets the sum of 1 below prove that no other switch moved.
        UseMmx = HardwareAcceleration = AmbientLighting = 0;
        choose(c.text);
        EXPECT_EQ(*c.target, 1) << c.text;
        EXPECT_EQ(UseMmx + HardwareAcceleration + AmbientLighting, 1) << c.text << ": only its own switch";
        choose(c.text);
        EXPECT_EQ(*c.target, 0) << c.text;
        const MenuItem* found = winFindMenuItem(c.id);
        ASSERT_NE(found, nullptr) << c.text;
        EXPECT_EQ(found->target, c.target) << c.text;
    }
}

TEST_F(GameMenu, PauseTogglesThePauseAndExitEndsTheGame)
{
    winAppState = 0;
    winQuitFlag = 0;
    choose("&Pause");
    EXPECT_EQ(winAppState, 4);
    choose("&Pause");
    EXPECT_EQ(winAppState, 0);
    EXPECT_EQ(winQuitFlag, 0);
    choose("&Exit");
    EXPECT_EQ(winQuitFlag, 3);
}

TEST_F(GameMenu, TheHelpEntryOpensTheReadmeFileOfTheGamesFolder)
{
    putProgramFile("readme.txt", "How to play");
    opened.clear();
    // The hook is a plain function pointer, so the lambda cannot capture; it passes the path out
    // through the namespace-level string, cleared beforehand so that an old value cannot satisfy
    // the check.
    host::shellOpen = [](const char* target) {
        opened = target;
        return true;
    };
    choose("Read &Readme file...");
    EXPECT_EQ(opened, (program / "readme.txt").string());
}

}  // namespace
