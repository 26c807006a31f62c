#include "gameplay/game_state.h"

#include "gameplay/player.h"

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
    state.startTag = LocalPlayer.m_startTag;
    state.gameTicks = GameTicks;
    return state;
}

// The one player record of this computer is player 0's: the in-game keys
// record it every tick.
u8* playerInput(i32 player) { return player == 0 ? LocalPlayer.InputBits : nullptr; }

}  // namespace

MacroHooks GameMacroHooks() { return {.gameState = macroState, .playerInput = playerInput}; }
