// The 16-bit copies of tiles that the 16-bit layer drawers read, plain and
// darkened, and the caption's image strip of the tile set's marked tiles.
#include "engine/true_colour_tiles.h"

#include "engine/animated_tiles.h"
#include "engine/level_info.h"
#include "engine/palette.h"
#include "engine/tile_set.h"
#include "platform/memory.h"
#include "platform/window.h"

#include <memory>

namespace {

// Tiles of this type or above go into the caption's strip.
constexpr u8 kCaptionTileType = 4;
constexpr u32 kTileCopyBytes = 2 * kTilePixels;

// A darkened copy remembers the pixels it was made from: an animated word
// shows other pixels from one update to the next. The copies live outside
// the game's memory pool, which holds what the game itself allocates.
struct DarkCopy {
    const u8* source = nullptr;
    std::unique_ptr<u16[]> pixels;
};
DarkCopy darkCopies[kTileWordCount];
// Whether any copy was made since they were last forgotten, so that a load
// at 8 bits, which makes none, does not walk them all.
bool darkCopiesMade = false;

}  // namespace

std::vector<u32> CaptionTileStrip()
{
    const u8* types = LevelInfoBlock.tileTypes();
    std::vector<u32> tiles;
    for (u32 t = 0; t < TileSet.tileCount; ++t)
        if (types[t] >= kCaptionTileType)
            tiles.push_back(t);
    const size_t width = tiles.size() * 32;
    std::vector<u32> strip(width * 32);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const u8* pixels = TileSet.data[tiles[i]];
        for (u32 row = 0; row < 32; ++row)
            for (u32 column = 0; column < 32; ++column) {
                const u8* entry = TileSet.palette + 4 * pixels[32 * row + column];
                strip[row * width + 32 * i + column] = u32{entry[0]} << 16 | u32{entry[1]} << 8 | entry[2];
            }
    }
    return strip;
}

void BuildTrueColourTiles()
{
    // The window keeps its own copy, so the strip is only a scratch buffer.
    const std::vector<u32> strip = CaptionTileStrip();
    if (strip.empty())
        winSetCaptionImages(nullptr, 0);
    else
        winSetCaptionImages(strip.data(), static_cast<u32>(strip.size() / 32));
}

u16* ConvertTileTo16(u32 word)
{
    word &= kTileWordCount - 1;
    auto* copy = static_cast<u16*>(memPoolAlloc(3, kTileCopyBytes));
    TileCopies16[word] = copy;
    // The animated word takes its entries from the tile it shows at every
    // update, so the copy is kept there too and made only once.
    const u32 index = word & (kPlainTileCount - 1);
    if (IsAnimatedTile(index))
        TileCopies16[AnimatedTileShown(index) | (word & kMirrorBit)] = copy;
    const u8* pixels = TileSet.data[word] ? TileSet.data[word] : BlankTileData();
    for (u32 i = 0; i < kTilePixels; i += 2) {
        const u32 pair = SolidPixelTable32[pixels[i]] | SolidPixelTableHigh[pixels[i + 1]];
        copy[i] = static_cast<u16>(pair);
        copy[i + 1] = static_cast<u16>(pair >> 16);
    }
    return copy;
}

const u16* DarkTileCopy16(u32 word)
{
    DarkCopy& copy = darkCopies[word & (kTileWordCount - 1)];
    const u8* pixels = TileSet.data[word & (kTileWordCount - 1)];
    if (!pixels)
        pixels = BlankTileData();
    if (copy.source != pixels) {
        if (!copy.pixels)
            copy.pixels = std::make_unique<u16[]>(kTilePixels);
        for (u32 i = 0; i < kTilePixels; ++i)
            copy.pixels[i] = static_cast<u16>(DarkPixelTable[pixels[i]]);
        copy.source = pixels;
        darkCopiesMade = true;
    }
    return copy.pixels.get();
}

void ClearDarkTileCopies()
{
    if (!darkCopiesMade)
        return;
    for (DarkCopy& copy : darkCopies)
        copy.source = nullptr;
    darkCopiesMade = false;
}

void ClearCaptionImages() { winSetCaptionImages(nullptr, 0); }
