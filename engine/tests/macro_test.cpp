/*
 * Records player input and saves it as a macro file, then checks the result. The fixture feeds the
 * recorder through hooks that read players and state, which the tests change between calls.
 * RecordMacroFrame marks a player's input and stores it in MacroBuffer, and SaveMacro writes the
 * buffer to MacroFileName. The tests cover the exact bytes, both limits of the buffer and a path
 * that cannot be opened.
 */
#include "engine/macro.h"
#include "platform/startup.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/macro_file.h"

#include <gtest/gtest.h>

namespace {

u8 players[4][2];
MacroGameState state;

class Macro : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook copies state when it is called, so a test can still set gameTicks after SetUp
        // and SaveMacro sees it.
        macroHooks.gameState = [] { return state; };
        macroHooks.playerInput = [](i32 p) -> u8* { return p >= 0 && p < 4 ? players[p] : nullptr; };
        app.version = "1.13  ";
        platformHooks.appInfo = &app;
        MacroFileName = (folder / "LEVEL1.Q7M").string();
        state = MacroGameState{"LEVEL1.Q7L", 2, 2, 201, 0};
    }

    testing_support::ScopedOverride<MacroHooks, PlatformHooks> keep{macroHooks, platformHooks};
    testing_support::TempDir folder;
    AppInfo app{};
};

}  // namespace

TEST_F(Macro, AFewTicksOfTwoPlayersAreWrittenByteForByte)
{
    forge::MacroFile expected{"13  ", "LEVEL1.Q7L", 2, 0, {201, 201}, {}};
    for (i32 tick = 0; tick < 3; ++tick) {
        for (i32 p = 0; p < 2; ++p) {
            players[p][0] = static_cast<u8>(tick == 1 ? 0xF1 : p);
            players[p][1] = static_cast<u8>(tick * 8 + p * 2);
            RecordMacroFrame(p, tick * 2 + p);
            EXPECT_EQ(players[p][1] & InputMacro, InputMacro);
            // Read after RecordMacroFrame, which sets InputMacro in the player's own bytes; taken
            // earlier, the expected word would lack that bit.
            expected.entries.push_back(InputWord(players[p]));
        }
    }
    state.gameTicks = 3;
    SaveMacro();

    std::string bytes = testing_support::readFile(MacroFileName);
    EXPECT_EQ(bytes, forge::writeMacroFile(expected));
    EXPECT_EQ(bytes.substr(0, 4), "13  ");
    EXPECT_EQ(bytes.size(), 52u + 4 * 2 + 2 * 6);
    EXPECT_EQ(bytes.substr(44, 4), std::string("\x02\0\0\0", 4));   // players
    EXPECT_EQ(bytes.substr(56, 4), std::string("\x06\0\0\0", 4));   // entries
    EXPECT_EQ(bytes.substr(60, 4), std::string("\x00\x01\x01\x03", 4));  // tick 0: player 0, then player 1
}

TEST_F(Macro, TheLastEntriesLoseTheMacroBitAndNothingIsStoredPastTheBuffer)
{
    players[0][0] = 0x01;
    players[0][1] = InputJump;
    RecordMacroFrame(0, MacroBitLimit - 1);
    EXPECT_EQ(players[0][1], InputJump | InputMacro);
    EXPECT_EQ(MacroBuffer[MacroBitLimit - 1], 0x0901);
    RecordMacroFrame(0, MacroBitLimit);
    // The bit was still set from the call before, so it must be cleared here, not just left alone.
    EXPECT_EQ(players[0][1], InputJump);
    EXPECT_EQ(MacroBuffer[MacroBitLimit], 0x0801);
    RecordMacroFrame(0, MacroCapacity);
    RecordMacroFrame(0, MacroCapacity + 1000);
    // Indices past the end are dropped, not clamped: a clamped one would have left 0x0801 in this
    // last slot.
    EXPECT_EQ(MacroBuffer[MacroCapacity - 1], 0);
}

TEST_F(Macro, ALongerGameWritesOnlyWhatTheBufferHolds)
{
    state.gameTicks = 10000;  // 20000 entries for two players
    SaveMacro();
    forge::MacroFile macro;
    EXPECT_EQ(forge::readMacroFile(testing_support::readFile(MacroFileName), macro), "");
    EXPECT_EQ(macro.entries.size(), MacroCapacity);
    EXPECT_EQ(macro.levelName, "LEVEL1.Q7L");
    EXPECT_EQ(macro.difficulty, 2u);
}

TEST_F(Macro, AFileThatCannotBeMadeIsSkipped)
{
    MacroFileName = (folder / "missing" / "X.Q7M").string();
    state.gameTicks = 5;
    SaveMacro();
    EXPECT_FALSE(std::filesystem::exists(MacroFileName));
}
