// Services that the main routine and the configuration call whose own modules
// are still being written. Each has a stand-in in pending_services.cpp that
// does the least its callers need; each goes to its own module when that is
// built, and this file goes when it is empty.
#pragma once

#include "platform/types.h"
#include "platform/video.h"

// Clears every back buffer (engine, sprite queue).
void ClearScreens();

// The local player's record (gameplay): the character asked for at start, and
// the music volume that a respawn puts back.
void SetPlayerStartTag(i32 tag);
extern i32 RememberedMusicVolume;
