// Input macro files (".Q7M"): a 4-byte version tag, the level name in 32
// bytes, u32 difficulty, u32 mode, u32 player count P, P u32 start tags,
// u32 entry count L and L u16 input words (tick by tick, players interleaved).
// The game only writes them; forge reads them for its dump.
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace forge {

struct MacroFile {
    std::string version;          // 4 bytes
    std::string levelName;        // at most 32 bytes
    u32 difficulty = 0;
    u32 mode = 0;
    std::vector<u32> startTags;   // one per player
    std::vector<u16> entries;
};

std::string writeMacroFile(const MacroFile& macro);

// Fills macro from the bytes; returns "" or what is wrong with them.
std::string readMacroFile(std::string_view bytes, MacroFile& macro);

}  // namespace forge
