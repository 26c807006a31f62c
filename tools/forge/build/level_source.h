// The text source of a level, one map for the three difficulties and network
// play:
//   title TEXT
//   tileset NAME SOURCE          the tile set the level names, and its source
//   music NAME | next NAME | bonus NAME | detour NAME
//                                level names get the difficulty letter in
//                                front; a name starting with END is kept
//   world N | world none         the number its item counts are kept under;
//                                none for a level that the game puts in no
//                                world, whose items are counted nowhere
//   light START AMBIENT | split N | tint R G B
//   message N TEXT               N 0..15, chosen by property 222
//   sound N LIBRARY\SOUND        level sound N, 1..48
//   legend                       one line per map character:
//     CHAR [tile NAME] [flip] [event FILE\OBJECT] [at PX PY] [lit]
//          [start 29|30|31] [int|float|word KEY VALUE]... [text KEY WORDS...]
//          [only LETTERS [else CHAR]]
//   end                          ('.' is always an empty cell)
//   layer N [speed X Y] [repeat x|y|xy]    then the map rows and "end";
//                                layer 3 is the playfield, the only one with events
// "only" keeps an entry for the difficulties named (e, m, h, n) and reads the
// character as the "else" entry (or an empty cell) on the others.
#pragma once

#include "tools/forge/writers/level_writer.h"

#include <filesystem>
#include <map>

namespace forge {

struct LevelSource {
    Level level;
    static constexpr int kNoWorld = -2;
    int world = -1;  // -1 until the world line, kNoWorld for "world none"
    // Events by object name (the part after the backslash), for the counts.
    std::map<std::string, int> objectCounts;
};

// The level for the difficulty letter 'e', 'm', 'h' or 'n' (network play).
LevelSource readLevelSource(const std::filesystem::path& path, char difficulty);

}  // namespace forge
