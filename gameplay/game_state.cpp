#include "gameplay/game_state.h"

i32 QuitReason = QUIT_PLAYING;
i32 NumLocalPlayers = 0;
i32 CurrentPlayer = 0;
char CurrentLevelName[FILE_NAME_MAX + 1] = "";
u32 GameTicks = 0;
u8 GamePaused = 0;
i32 Difficulty = DIFFICULTY_MEDIUM;
i32 EventFilterLevel = 0;
u8 CatchUpTick = 0;
