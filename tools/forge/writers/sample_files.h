// A small consistent set of data files for tests, fuzz seeds and examples:
// the level "Sample" names the tile set "Sample", the base objects in
// "Sample.bres" and the sounds and animations of the library "Sample.res".
#pragma once

#include "tools/forge/writers/base_object_writer.h"
#include "tools/forge/writers/level_writer.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/tile_set_writer.h"

#include <filesystem>

namespace forge {

// Animations "Idle" (two frames) and "Walk", sounds "Ding" and "Splash".
Library sampleLibrary();
// "Crate" (kind 100, AI "AIBox"), "Water" (kind 14), "Sign" (kind 15) and
// "Ghost", whose animation is missing.
std::vector<BaseObjectEntry> sampleBaseObjects();
// Six tiles: blank, solid, the left half, solid, a diagonal, the top rows.
TileSetFile sampleTileSet();
// Layers 0, 2 and 3 present (3 is 24x12), layer 1 absent; two animated
// tiles from word 100; the mirrored copy of tile 2; events of every base
// object and of one that cannot be found; water points at (20, 8), (10, 5)
// and (10, 3).
Level sampleLevel();

// Writes Sample.lvl, Sample.til, Sample.res and Sample.bres into the folder.
void writeSampleFiles(const std::filesystem::path& folder);

}  // namespace forge
