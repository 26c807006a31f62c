// Fuzzes the contents of a level's four streams: the input is packed into a
// level file with a right length and CRC, loaded from memory with the sample
// tile set, and every table is walked.
#include "engine/animated_tiles.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    forge::setPackLevel(1);  // the fastest: every input is packed
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<forge::Bytes> parts = fuzz::splitStreams(data, size, 4);
    forge::LevelStreams streams{"Fuzz", 0x0100, {parts[0], parts[1], parts[2], parts[3]}};
    forge::Bytes bytes = forge::packLevel(streams);
    FileHandle* file = fuzz::openInput("Fuzz.lvl", bytes.data(), bytes.size());
    i32 code = ReadLevelFile(file, "Fuzz.lvl", fileSize(file));
    fileClose(file);
    if (code == 0 && fuzz::loadSampleTileSet() == 0) {
        UpdateAnimatedTiles();
        for (int layer = 0; layer < kLayerCount; ++layer)
            if (LayerPresent[layer])
                for (u32 r = 0; r < LayerHeight[layer]; ++r)
                    for (u32 c = 0; c < LayerWidth[layer]; ++c)
                        fuzz::sink = fuzz::sink + TileSet.data[LayerTile(layer, c, r)][1023];
        for (u32 y = 0; y < EventMapHeight; ++y)
            for (u32 x = 0; x < EventMapWidth; ++x)
                if (const PropertyEntry* entry = EventMap[y][x].properties.Find(static_cast<u16>(y)))
                    fuzz::sink = fuzz::sink + entry->value() + EventMap[y][x].properties.Blob(entry).size;
        for (u32 i = 0; i < AnimatedTileCount; ++i)
            fuzz::sink = fuzz::sink + GetAnimatedTileFrame(AnimatedTileFirst + i, 300);
        fuzz::walkTiles();
    }
    UnloadLevel();
    return 0;
}
