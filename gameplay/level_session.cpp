// Placeholder until the level session lands: no music file is ever found.
#include "gameplay/level_session.h"

char CurrentMusicName[63] = "";
i32 FirstLevelFlag = 0;

bool LoadMusicFile(const char*)
{
    return false;
}
