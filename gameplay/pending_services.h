// Services that the main routine and the configuration call whose own modules
// are still being written. Each has a stand-in in pending_services.cpp that
// does the least its callers need; each goes to its own module when that is
// built, and this file goes when it is empty.
#pragma once

#include "platform/types.h"
#include "platform/video.h"

#include "engine/level_data.h"
#include "engine/level_file.h"

#include "gamedata/cd_player.h"

// The per-player data stores, save slots and level rules (gamedata).
void CreateGlobalDataManagers();
void DestroyGlobalDataManagers();
void CreateSaveLoadManager();
void DestroySaveLoadManager();
void CreateLevelManager();
void DestroyLevelManager();

// The level session (gameplay): one game, from the hand-over by the front end
// or the command line until it returns with QuitReason 2 or 4.
void PlayGame();
