/*
 * Decodes the raw header bytes and measures the result against the file they came from.
 * ParseLevelHeader judges nothing; StreamsFitFile and CheckFileLengthAndCrc test its fields. The
 * CRC pass starts at the current file position, so the file must stand just past the header.
 */
#include "engine/level_header.h"

#include "engine/little_endian.h"
#include "engine/packed_stream.h"
#include "platform/file.h"

#include <zlib.h>

LevelHeader ParseLevelHeader(const u8* bytes)
{
    // Zeroed first, so title[32], which the 32-byte copy doesn't reach, is the terminator.
    LevelHeader header{};
    std::memcpy(header.signature, bytes, 8);
    std::memcpy(header.title, bytes + 8, 32);
    header.version = loadU16(bytes + 40);
    header.fileLength = loadU32(bytes + 42);
    header.crc = loadU32(bytes + 46);
    for (int s = 0; s < kHeaderStreams; ++s)
        header.streams[s] = {loadU32(bytes + 50 + 8 * s), loadU32(bytes + 54 + 8 * s)};
    return header;
}

bool StreamsFitFile(const LevelHeader& header, u32 fileSize)
{
    // Summed in 64 bits: four u32 sizes could wrap to a small total that seems to fit.
    u64 total = 0;
    for (const auto& stream : header.streams)
        total += stream.packed;
    return fileSize >= kLevelHeaderSize && total <= fileSize - kLevelHeaderSize;
}

bool ComputeFileCrc(FileHandle* file, u32 fileSize, u32& crc)
{
    constexpr u32 kPiece = 32768;
    u32 start = fileTell(file);
    WorkBuffer piece(kPiece, WorkBuffer::ToFill);
    uLong value = crc32(0, Z_NULL, 0);
    // Needs fileSize of at least 82, as the subtraction is unsigned. A 40082-byte file is read as
    // 32768 and then 7232 bytes.
    for (u32 left = fileSize - kLevelHeaderSize; left > 0;) {
        u32 count = left < kPiece ? left : kPiece;
        if (!ReadSoft(file, piece.data(), count))
            return false;
        value = crc32(value, piece.data(), count);
        left -= count;
    }
    fileSeek(file, static_cast<i32>(start));
    crc = static_cast<u32>(value);
    return true;
}

i32 CheckFileLengthAndCrc(FileHandle* file, u32 fileSize, const LevelHeader& header)
{
    // Compared before the CRC, so a truncated file reports kPrematureEnd without being read
    // through.
    if (header.fileLength != fileSize)
        return kPrematureEnd;
    u32 crc;
    if (!ComputeFileCrc(file, fileSize, crc))
        return kFileCorrupt;
    return crc == header.crc ? 0 : kCrcError;
}

const char* PackedFileErrorText(i32 code)
{
    switch (code) {
    case kFileNotFound: return "File not found";
    case kHeaderCorrupt: return "Header corrupt";
    case kIncorrectVersion: return "Incorrect version";
    case kPrematureEnd: return "Premature end of file";
    case kCrcError: return "CRC error, file corrupt";
    case kDecompressionError: return "Decompression error";
    case kFileCorrupt: return "File corrupt";
    case kBaseObjectsDamaged: return "A base-object file it names is damaged";
    default: return nullptr;
    }
}
