// Fuzzes the level loader, fed from memory, then loads the sample tile set
// for the level and walks every table that the renderers and the game read
// without checks.
#include "engine/animated_tiles.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileHandle* file = fuzz::openInput("Fuzz.lvl", data, size);
    i32 code = ReadLevelFile(file, "Fuzz.lvl", fileSize(file));
    fileClose(file);
    if (code == 0 && fuzz::loadSampleTileSet() == 0) {
        UpdateAnimatedTiles();
        for (int layer = 0; layer < kLayerCount; ++layer)
            if (LayerPresent[layer])
                for (u32 r = 0; r < LayerHeight[layer]; ++r)
                    for (u32 c = 0; c < LayerWidth[layer]; ++c)
                        fuzz::sink = fuzz::sink + TileSet.data[LayerTile(layer, c, r)][0];
        for (u32 y = 0; y < EventMapHeight; ++y)
            for (u32 x = 0; x < EventMapWidth; ++x)
                if (const PropertyEntry* entry = EventMap[y][x].properties.Find(static_cast<u16>(x)))
                    fuzz::sink = fuzz::sink + entry->value();
        for (u32 i = 0; i < AnimatedTileCount; ++i)
            fuzz::sink = fuzz::sink + GetAnimatedTileFrame(AnimatedTileFirst + i, 300);
        fuzz::walkTiles();
        fuzz::walkFrames();
    }
    UnloadLevel();
    return 0;
}
