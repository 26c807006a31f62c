// The level session: one game from the hand-over to play until it ends.
#pragma once

#include "platform/types.h"

// The name of the music file loaded last (at most 62 characters).
extern char CurrentMusicName[63];
// Set while the level start is to store the game for every local player.
extern i32 FirstLevelFlag;

// Finds and loads a music file as the song; false when it is missing.
bool LoadMusicFile(const char* name);
