// The files the game keeps in the user folder from run to run: the
// configuration, the save slots and their index, the high scores and the
// recorded input macros. Nothing else may be written over them.
#pragma once

constexpr const char* HIGH_SCORE_FILE_NAME = "hscore.log";

// True when a plain file name (any letter case, no folder) is one of them:
// "Mirthwick.cfg", "savegame.log", "savegame.N", "hscore.log", "*.Q7M".
bool IsStoredFileName(const char* name);
