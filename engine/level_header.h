// The 82-byte header that level and tile-set files share, its checksum pass
// and the error codes of both loaders.
//
//   0 signature (8)   8 title (32)   40 u16 version   42 u32 file length
//   46 u32 CRC-32 of bytes 82 to the end   50 four {u32 packed, u32 unpacked}
#pragma once

#include "platform/types.h"

struct FileHandle;

constexpr u32 kLevelHeaderSize = 82;
constexpr int kHeaderStreams = 4;

struct LevelHeader {
    u8 signature[8];
    char title[33];  // terminated
    u16 version;
    u32 fileLength;
    u32 crc;
    struct {
        u32 packed;
        u32 unpacked;
    } streams[kHeaderStreams];
};

LevelHeader ParseLevelHeader(const u8* bytes);

// Whether the packed streams fit in the file after the header.
bool StreamsFitFile(const LevelHeader& header, u32 fileSize);

// The CRC-32 (zlib, from 0) of the bytes from 82 to the end of the file, read
// in pieces of at most 32768 bytes; the file is left at offset 82. False on a
// read error.
bool ComputeFileCrc(FileHandle* file, u32 fileSize, u32& crc);

// Checks the header's file length and CRC against the file: 0, or
// kPrematureEnd, kFileCorrupt (unreadable) or kCrcError.
i32 CheckFileLengthAndCrc(FileHandle* file, u32 fileSize, const LevelHeader& header);

// Error codes of the level and tile-set loaders.
enum : i32 {
    kFileNotFound = -1,
    kHeaderCorrupt = -3,
    kIncorrectVersion = -4,
    kPrematureEnd = -5,
    kCrcError = -6,
    kDecompressionError = -8,
    kFileCorrupt = -9,
    // A level whose base-object file is there but does not read: its
    // events would be lost, the exits with them.
    kBaseObjectsDamaged = -10,
};

// "File not found", "Header corrupt" and so on; null for other codes.
const char* PackedFileErrorText(i32 code);
