// The input macro: with "-RECORD", every player's input of every tick is
// recorded, and the game loop writes it to a ".Q7M" file when it ends. The
// game never reads a macro back.
#pragma once

#include "engine/input_bits.h"
#include "platform/types.h"

#include <string>

constexpr u32 MacroCapacity = 16800;  // entries of the buffer
constexpr u32 MacroBitLimit = 16792;  // entries from here on are stored without the macro bit

// Entry t * P + p holds player p's input word of tick t, with P players.
extern u16 MacroBuffer[MacroCapacity];
// The file SaveMacro writes; the level session names it after the level.
extern std::string MacroFileName;

// Marks the player's input of this tick with the macro bit (cleared from
// entry MacroBitLimit on) and stores it in the entry, while there is room.
void RecordMacroFrame(i32 player, i32 entry);
// Writes the macro file: the header and the recorded entries, at most the
// buffer's worth. A file that cannot be created is skipped quietly.
void SaveMacro();

// What the file records besides the inputs, read when it is saved.
struct MacroGameState {
    const char* levelName = "";
    u32 difficulty = 0;
    u32 playerCount = 0;
    i32 startTag = 0;     // the local player's character tag, written once for every player
    u32 gameTicks = 0;
};

// What the file takes from the game, filled before the platform starts: its
// state for the file, and the two input bytes of a player's record, which
// the recording marks (null: nothing to record). The defaults give an empty
// state and null.
struct MacroHooks {
    MacroGameState (*gameState)() = [] { return MacroGameState{}; };
    u8* (*playerInput)(i32 player) = [](i32) -> u8* { return nullptr; };
};
extern MacroHooks macroHooks;
