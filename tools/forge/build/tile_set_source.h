// The text source of a tile set:
//   title TEXT
//   colour INDEX R G B | ramp FIRST COUNT R G B     the palette
//   key CHAR INDEX [INDEX]                            grid characters ('.' is transparent)
//   tile NAME [solid|open] [type N]                   then a square grid of 8, 16 or 32
//                                                     rows, and "end"; tiles are numbered
//                                                     from 1 in order (0 is empty)
//   animate NAME speed N [hold N] [pingpong N] frames TILE...
// A tile collides where it is drawn, everywhere ("solid") or nowhere ("open").
#pragma once

#include "tools/forge/writers/level_writer.h"
#include "tools/forge/writers/tile_set_writer.h"

#include <filesystem>
#include <map>

namespace forge {

struct TileSetSource {
    TileSetFile file;
    std::map<std::string, u16> tiles;  // name to tile number
    std::vector<u8> types;             // by tile number
    std::vector<std::pair<std::string, LevelAnimatedTile>> animations;  // frames as tile numbers
};

TileSetSource readTileSetSource(const std::filesystem::path& path);

}  // namespace forge
