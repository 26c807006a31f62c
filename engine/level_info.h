// The level's info block (stream 1 of a level file), kept as the stored
// record and read through named fields. Texts are terminated at load.
#pragma once

#include "engine/little_endian.h"
#include "platform/types.h"

constexpr int kLayerCount = 8;
constexpr int kPlayfieldLayer = 3;
constexpr int kLevelMessageCount = 16;
constexpr int kLevelSoundCount = 48;
constexpr u32 kMaxAnimatedTiles = 128;
constexpr u32 kAnimatedTileFrames = 64;
constexpr u32 kTileWordCount = 8192;  // tile numbers with the mirror bit
constexpr u32 kPlainTileCount = 4096;
constexpr u16 kMirrorBit = 0x1000;

struct LevelInfo {
    static constexpr u32 kSize = 90864;
    static constexpr u32 kAnimatedTilesAt = 73325;
    static constexpr u32 kAnimatedTileSize = 137;
    static constexpr u32 kMessageSize = 512;
    static constexpr u32 kSoundNameSize = 64;
    static constexpr u32 kNameSize = 32;

    alignas(8) u8 bytes[kSize];

    u8 startLight() const { return bytes[9]; }
    u8 ambientLight() const { return bytes[10]; }
    u16 animatedTileCount() const { return loadU16(bytes + 11); }
    u8 splitOrientation() const { return bytes[13]; }
    const char* tileSetName() const { return text(51); }
    const char* bonusLevelName() const { return text(83); }   // event kind 23
    const char* nextLevelName() const { return text(115); }   // event kind 9
    const char* detourLevelName() const { return text(147); } // event kind 24
    const char* musicName() const { return text(179); }
    const char* message(int i) const { return text(211 + kMessageSize * i); }
    const char* soundName(int i) const { return text(8403 + kSoundNameSize * i); }
    u32 layerFlags(int layer) const { return loadU32(bytes + 11475 + 4 * layer); }
    u8 layerPresent(int layer) const { return bytes[11515 + layer]; }
    u32 layerWidth(int layer) const { return loadU32(bytes + 11555 + 4 * layer); }
    u32 layerHeight(int layer) const { return loadU32(bytes + 11587 + 4 * layer); }
    i32 layerSpeedX(int layer) const { return loadI32(bytes + 11723 + 4 * layer); }
    i32 layerSpeedY(int layer) const { return loadI32(bytes + 11755 + 4 * layer); }
    const u8* tint() const { return bytes + 11880; }
    u16 firstAnimatedTile() const { return loadU16(bytes + 11883); }
    // Non-zero for tile t: the level uses its mirrored copy t + 0x1000.
    const u8* flipCopyFlags() const { return bytes + 61037; }
    // Tile type by 13-bit tile word.
    u8* tileTypes() { return bytes + 65133; }
    const u8* tileTypes() const { return bytes + 65133; }
    // Stored animated tile i: u16 hold, u16 random hold, u16 ping-pong hold,
    // u8 ping-pong, u8 speed, u8 frame count, u16 frames[64].
    const u8* animatedTile(u32 i) const { return bytes + kAnimatedTilesAt + kAnimatedTileSize * i; }

    // Puts a terminator at the end of every text field.
    void TerminateTexts();

private:
    const char* text(u32 at) const { return reinterpret_cast<const char*>(bytes + at); }
};

extern LevelInfo LevelInfoBlock;
