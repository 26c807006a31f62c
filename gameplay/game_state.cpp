#include "gameplay/game_state.h"

i32 QuitReason = QUIT_PLAYING;
i32 NumLocalPlayers = 0;
i32 CurrentPlayer = 0;
char CurrentLevelName[FILE_NAME_MAX + 1] = "";
u32 GameTicks = 0;
u8 GamePaused = 0;
i32 Difficulty = DIFFICULTY_MEDIUM;
i32 SkillValue = 1;
i32 EventFilterLevel = 0;
u8 HotSeatChange = 0;

namespace {

MacroGameState macroState()
{
    MacroGameState state;
    state.levelName = CurrentLevelName;
    state.difficulty = static_cast<u32>(Difficulty);
    state.playerCount = PlayerCount > 0 ? static_cast<u32>(PlayerCount) : 0;
    state.gameTicks = GameTicks;
    return state;
}

}  // namespace

// Still missing: the local player record (its start tag, written for every
// player, and the InputBits that RecordMacroFrame stores) comes with the
// player module; until then the start tag is 0 and the player input keeps its
// default, so nothing is recorded.
MacroHooks GameMacroHooks() { return {.gameState = macroState}; }
