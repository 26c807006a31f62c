/*
 * Unrolls each animated-tile record of the level into a flat list of tile words, then on each
 * update picks one entry by the clock and copies that tile's table entries over those of the
 * animated word. Code that looks up a tile by its word so finds the current frame without knowing
 * about animation. The first word and the count decide which words are animated, and the lookups
 * test them before touching a sequence. The records must pass the validity check before they are
 * expanded, since the expansion does not check lengths itself, and updates rely on every sequence
 * having at least one entry.
 */
#include "engine/animated_tiles.h"

#include "engine/level_info.h"
#include "engine/palette.h"
#include "engine/tile_set.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/window.h"

AnimatedTileSequence AnimatedTiles[128];
u32 AnimatedTileCount;
u32 AnimatedTileFirst = kPlainTileCount;

namespace {

u16 shownTiles[kMaxAnimatedTiles];

constexpr u32 kMaxSequence = 255;
// This is in bytes, not entries: the longest sequence the check lets through is 255 words, or 510
// bytes.
constexpr u32 kSequenceReserve = 4096;

// A view of one stored record: nine bytes of fixed fields, then frameCount tile words. The frames
// pointer leads into the level info, so the view must not outlive it.
struct StoredAnimatedTile {
    u16 hold;
    u16 randomHold;
    u16 pingPongHold;
    u8 pingPong;
    u8 speed;
    u8 frameCount;
    const u8* frames;  // u16 tile words

    explicit StoredAnimatedTile(const u8* p)
        : hold(loadU16(p)), randomHold(loadU16(p + 2)), pingPongHold(loadU16(p + 4)), pingPong(p[6]), speed(p[7]),
          frameCount(p[8]), frames(p + 9)
    {
    }
    u16 frame(u32 i) const { return loadU16(frames + 2 * i); }
};

// The platform's random draw: the u32 at rndIndex + 4 XOR the u32 at
// rndIndex - 44, read around the 256-byte table.
u32 drawRandom()
{
    // Builds a little-endian word byte by byte so that it can wrap: at 254 it takes bytes 254,
    // 255, 0 and 1.
    auto wordAt = [](u32 at) {
        u32 v = 0;
        for (u32 k = 0; k < 4; ++k)
            v |= u32(rndTable[(at + k) & 255]) << (8 * k);
        return v;
    };
    u32 value = wordAt((rndIndex + 4) & 255) ^ wordAt((rndIndex - 44) & 255);
    rndIndex = (rndIndex + 4) & 255;
    return value;
}

}  // namespace

bool IsAnimatedTile(u32 word) { return word >= AnimatedTileFirst && word - AnimatedTileFirst < AnimatedTileCount; }

bool AnimatedTileRecordsAreValid()
{
    const LevelInfo& info = LevelInfoBlock;
    const u32 count = info.animatedTileCount();
    if (count == 0)
        return true;
    if (count > kMaxAnimatedTiles || info.firstAnimatedTile() + count > kPlainTileCount)
        return false;
    for (u32 i = 0; i < count; ++i) {
        StoredAnimatedTile tile(info.animatedTile(i));
        if (tile.frameCount == 0 || tile.frameCount > kAnimatedTileFrames)
            return false;
        for (u32 k = 0; k < tile.frameCount; ++k)
            if (tile.frame(k) >= kTileWordCount)
                return false;
        // Counts the longest possible round, with the random part at its full value. With 4
        // frames, ping-pong hold 3, hold 10 and random hold 20 that is 4 + 7 + 30 = 41, and four
        // rounds make 164.
        u64 cycle = tile.frameCount + (tile.pingPong ? u64(tile.pingPongHold) + tile.frameCount : 0) +
                    u64(tile.hold) + tile.randomHold;
        if ((tile.randomHold ? 4 : 1) * cycle > kMaxSequence)
            return false;
    }
    return true;
}

void ExpandAnimatedTiles()
{
    const LevelInfo& info = LevelInfoBlock;
    AnimatedTileCount = info.animatedTileCount();
    AnimatedTileFirst = AnimatedTileCount ? info.firstAnimatedTile() : kPlainTileCount;
    for (u32 i = 0; i < AnimatedTileCount; ++i) {
        if (i % 16 == 0)
            winUpdate();
        StoredAnimatedTile tile(info.animatedTile(i));
        auto* sequence = static_cast<u16*>(memPoolReserve(0, kSequenceReserve));
        u32 length = 0;
        auto append = [&](u16 word) { sequence[length++] = word; };
        const u32 n = tile.frameCount;
        // A random hold gets four rounds, each with its own draw, so the pause varies before the
        // whole sequence repeats.
        for (int round = 0, rounds = tile.randomHold ? 4 : 1; round < rounds; ++round) {
            // Drawn even when the record has no random hold, so every round moves the shared
            // random index on; skipping the draw would change the numbers drawn later.
            i32 r = static_cast<i32>(drawRandom() & 0x7FFF);
            // With hold 10 and random hold 20, a draw of 32767 gives 30 and a draw of 0 gives -9,
            // for which the loop below adds nothing.
            i32 hold = tile.hold + (r - 16383) * tile.randomHold / 16384;
            for (u32 k = 0; k < n; ++k)
                append(tile.frame(k));
            // Frames A B C with a ping-pong hold of 2 become A B C C C C B A: the way back starts
            // with the last frame again.
            if (tile.pingPong) {
                for (u32 k = 0; k < tile.pingPongHold; ++k)
                    append(sequence[length - 1]);
                for (u32 k = n; k-- > 0;)
                    append(tile.frame(k));
            }
            for (i32 k = 0; k < hold; ++k)
                append(sequence[length - 1]);
        }
        // The length is known only now, after the random draws, so the full reserve is cut down to
        // the bytes used.
        memPoolCommit(0, length * 2);
        AnimatedTiles[i] = {sequence, length, tile.speed};
        shownTiles[i] = static_cast<u16>(AnimatedTileFirst + i);
    }
}

void UpdateAnimatedTiles()
{
    const u32 t = winGetTimeMs();
    u8* types = LevelInfoBlock.tileTypes();
    for (u32 i = 0; i < AnimatedTileCount; ++i) {
        const AnimatedTileSequence& sequence = AnimatedTiles[i];
        const u32 w = AnimatedTileFirst + i;
        // At speed 10 and 2350 ms the clock stands at step 23, which in a sequence of 8 is entry
        // 7. Speed 0 stays on entry 0.
        const u32 tile = sequence.entries[(sequence.speed * t / 1000) % sequence.length];
        const u32 mirrored = tile | kMirrorBit;
        shownTiles[i] = static_cast<u16>(tile);
        types[w] = types[tile];
        TileSet.flags[w] = TileSet.flags[tile];
        TileSet.data[w] = TileSet.data[tile];
        TileSet.code[w] = TileSet.code[tile];
        TileSet.mask[w] = TileSet.mask[tile];
        TileCopies16[w] = TileCopies16[tile];
        // These tables hold mirrored tiles under words of their own, so the mirrored form of the
        // animated word has to be copied as well.
        TileSet.data[w | kMirrorBit] = TileSet.data[mirrored];
        TileSet.code[w | kMirrorBit] = TileSet.code[mirrored];
        TileSet.mask[w | kMirrorBit] = TileSet.mask[mirrored];
        TileCopies16[w | kMirrorBit] = TileCopies16[mirrored];
    }
}

u32 AnimatedTileShown(u32 word) { return IsAnimatedTile(word) ? shownTiles[word - AnimatedTileFirst] : word; }

u16 GetAnimatedTileFrame(u32 word, u32 frame)
{
    if (!IsAnimatedTile(word))
        return 0;
    const AnimatedTileSequence& sequence = AnimatedTiles[word - AnimatedTileFirst];
    return sequence.entries[frame < sequence.length ? frame : sequence.length - 1];
}

i32 GetAnimatedTileLength(u32 word)
{
    return IsAnimatedTile(word) ? static_cast<i32>(AnimatedTiles[word - AnimatedTileFirst].length) - 1 : 0;
}

// The old sequence pointers stay in the table; with a count of 0 no lookup or update reaches them.
void ResetAnimatedTiles()
{
    AnimatedTileCount = 0;
    AnimatedTileFirst = kPlainTileCount;
}
