// Placeholder until the game loop lands.
#include "gameplay/game_loop.h"

i32 BackBufferClearCount = 0;
