// The level session: one game, from the hand-over by the front end (or the
// command line) until the game ends or the player leaves it. It chooses each
// level, loads it behind the wait screen, places the player, takes the
// snapshots that checkpoints, bonus and detour levels and players taking
// turns rely on, runs the game loop and acts on the quit reason that ended
// it: the next level, the other player's turn, the scoreboard between
// worlds, the ending and the final scoreboard.
#pragma once

#include "gamedata/global_data.h"
#include "platform/types.h"

#include <string>

// Posters, oskars and film cans of the current level.
extern i32 LevelPosterTotal;
extern i32 LevelOskarTotal;
extern i32 LevelFilmCanTotal;

// Returns with QuitReason 2 (back to the main menu) or 4 (quit the program),
// or when the platform's quit flag is set.
void PlayGame();
// Loads CurrentLevelName and its tile set. False, with a message and
// QuitReason 4, when the level file is missing, its name would leave the
// program folder, or it or its tile set does not load.
bool LoadLevelFiles();
// The level file of CurrentLevelName: the name with ".lvl" unless it has it.
std::string CurrentLevelFile();
// Loads a music file for the player's respawn; false when it is missing.
bool LoadMusicFile(const char* name);
// The music file loaded last.
const char* CurrentMusicName();
// Set while the level start is to store the game: by a new game, for every
// local player, and by a death that ends a player's turn, which stores his
// game itself and clears it again.
extern i32 FirstLevelFlag;

// Runs one level; GameLoop unless a test replaces it.
extern void (*RunLevelHook)();

// What the data managers and the CD player take from the session: the
// game's words and the level snapshot.
GameDataHooks LevelSessionDataHooks();
