// Stand-in until the game loop is built: every level is left by its exit as
// soon as it starts, to the next level that its info block names.
#include "gameplay/game_loop.h"

#include "engine/level_info.h"
#include "gameplay/game_state.h"

#include <cstring>

u32 RenderedFrames = 0;
u32 LastTickTime = 0;
i32 FrameRateMin = 1000;
i32 FrameRateMax = -1000;

void GameLoop()
{
    std::strncpy(CurrentLevelName, LevelInfoBlock.nextLevelName(), sizeof CurrentLevelName - 1);
    QuitReason = QUIT_LEVEL_COMPLETE;
}
