// The game's own command-line options, read from the platform's command line
// (winCommandLine, which no longer holds the platform switches).
//
// Options are found anywhere in the line, without regard to letter case (the
// line is upper-cased first), and each one found is cut out, so that what
// remains is the level to start: "-PLAYER 2 -HARD levels\bridge1" plays
// "BRIDGE1.LVL" on hard for two players.
#pragma once

#include <string>

#include "engine/tile_cache.h"
#include "platform/file.h"
#include "platform/types.h"

// The character a player starts as unless the level says otherwise (Lummo).
constexpr i32 START_TAG_LUMMO = 201;

extern u8 IntroEnabled;       // "-NOINTRO" clears it
extern u8 TripleBuffering;    // "-NOTRIPLE" clears it
// TileCacheLimit (engine/tile_cache.h): "-MAXCACHE128", "-MAXCACHE32", "-MAXCACHE8", "-MAXCACHE2"
extern i32 MacroRecording;    // "-RECORD"
extern i32 IsNetServer;       // "-SERVER": a dedicated server
// The level file named on the command line, upper-case, kept only when it
// exists (or for a server); empty when none.
extern char CommandLineLevel[FILE_NAME_MAX + 1];

// Reads and consumes winCommandLine (a level named there that is no file, and
// a word left over that looks like an option, are logged and said on standard
// error), then (unless this is a server) takes the
// platform's single-instance lock.
void ParseCommandLine();

// Finds an option in winCommandLine and cuts it out together with the
// decimal number that follows it, which goes to *out (0 when there is none).
// False, *out 0, when the option is absent.
bool GetCommandLineInt(const char* option, i32* out);

// Puts the music, effects and difficulty options of the last ParseCommandLine
// back over what the configuration file gave, so that they hold for the run.
void ApplyCommandLineChoices();

// Whether the last ParseCommandLine was given a level name that names no file.
bool CommandLineLevelNotFound();

// What the player is told when that ends the game: the words that are no
// option and the level that is not there; "" when the level was found.
std::string CommandLineFailure();
