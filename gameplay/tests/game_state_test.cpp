#include "gameplay/game_state.h"

#include "engine/macro.h"
#include "gameplay/tests/gameplay_testing.h"
#include "tools/forge/writers/macro_file.h"

#include <cstring>

using gameplay_testing::GameplayTest;

namespace {

class MacroHookTest : public GameplayTest {
protected:
    void TearDown() override
    {
        std::strcpy(CurrentLevelName, "");
        GameTicks = 0;
        MacroFileName.clear();
        GameplayTest::TearDown();
    }
    testing_support::ScopedOverride<MacroHooks> keep{macroHooks};
};

}  // namespace

// A macro saved at the end of a game names the level, the difficulty and the
// players of the game state, and holds its ticks' worth of entries; it goes
// to the user folder.
TEST_F(MacroHookTest, TheMacroFileRecordsTheGameState)
{
    macroHooks = GameMacroHooks();
    std::strcpy(CurrentLevelName, "bridge1.lvl");
    Difficulty = DIFFICULTY_HARD;
    PlayerCount = 2;
    GameTicks = 3;
    MacroFileName = "bridge1.Q7M";
    SaveMacro();

    forge::MacroFile macro;
    ASSERT_EQ(forge::readMacroFile(testing_support::readFile(userFolder / "bridge1.Q7M"), macro), "");
    EXPECT_EQ(macro.version, "13  ");
    EXPECT_EQ(macro.levelName, "bridge1.lvl");
    EXPECT_EQ(macro.difficulty, static_cast<u32>(DIFFICULTY_HARD));
    EXPECT_EQ(macro.startTags.size(), 2u);
    EXPECT_EQ(macro.entries.size(), 6u);
}
