// The game's main routine, called once by the platform after start-up: it
// starts the game's services, alternates between the front end and the level
// session until the player quits, and shuts the game down.
#pragma once

#include "platform/startup.h"

// -1 at once when another copy of the program is running; otherwise it does
// not return (it ends in the platform's winShutdown).
int MainProg();

// The platform's start-up check (its copyCheck hook): takes "MirthwickMutex"
// before the platform writes anything, so that a second copy ends without
// touching the running copy's log or settings; the text for the player when
// it cannot be taken.
const char* GameCopyCheck();

// What the platform runs: the game's record, MainProg, the game's stored
// files and its start-up check.
PlatformHooks GamePlatformHooks();
