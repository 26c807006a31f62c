// The game-state words that the main routine, the front end, the level
// session and the game loop share.
#pragma once

#include "engine/display.h"
#include "engine/macro.h"
#include "engine/sprite_queue.h"
#include "platform/file.h"
#include "platform/types.h"

// Why the game loop or the level session stops. A reason with QUIT_PENDING
// added lets a death or level-exit sequence play to its end first.
enum : i32 {
    QUIT_PLAYING = 0,
    QUIT_TO_MENU = 2,
    QUIT_PROGRAM = 4,
    QUIT_GAME_OVER = 5,
    QUIT_LEVEL_COMPLETE = 6,
    QUIT_ALL_PLAYERS_DONE = 7,
    QUIT_SERVER = 9,
    QUIT_PENDING = 0x8000,
};

enum : i32 { DIFFICULTY_EASY = 0, DIFFICULTY_MEDIUM = 1, DIFFICULTY_HARD = 2, DIFFICULTY_NETWORK = 3 };

extern i32 QuitReason;
// Players on this computer taking turns, each with a data store: 0 while the
// front end runs, else 1 or 2.
extern i32 NumLocalPlayers;
// The 1-based player whose turn it is.
extern i32 CurrentPlayer;
// The level file being played; the level exit writes the next one into it.
extern char CurrentLevelName[FILE_NAME_MAX + 1];
extern u32 GameTicks;
extern u8 GamePaused;
extern i32 Difficulty;
// The skill value that some enemies add to their speeds; always 1.
extern i32 SkillValue;
// 0 at start, 1 once the command line held any text.
extern i32 EventFilterLevel;
// CatchUpTick, set while a tick that will not be drawn runs, lives with the
// sprite queue that obeys it (engine/sprite_queue.h).
// Set when the turn passes to the other local player; the level session
// clears it once that player's game is restored.
extern u8 HotSeatChange;

// What the input macro writes into its file of the game: the level,
// difficulty, player count, the player's start tag and ticks; and the input
// bytes of the player record, which it records.
MacroHooks GameMacroHooks();
