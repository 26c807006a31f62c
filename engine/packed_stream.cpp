#include "engine/packed_stream.h"

#include "engine/pool_room.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/window.h"

#include <zlib.h>

#include <vector>

WorkBuffer::WorkBuffer(u32 size, Contents contents)
    : data_(static_cast<u8*>(contents == ToFill ? memMallocToFill(size) : memMalloc(size)))
{
}

WorkBuffer::~WorkBuffer() { memFree(data_); }

bool ReadSoft(FileHandle* file, void* buffer, u32 count)
{
    fileSetSoftErrors(file);
    bool ok = fileRead(file, buffer, count);
    bool failed = fileClearError(file);
    return ok && !failed;
}

namespace {

// Room for the packed bytes of one stream, kept from one stream to the next:
// streams are unpacked one at a time, on the main thread, and a block of the
// pool found and given back for each cost as much as a small stream's inflate.
u8* packedBytes(u32 size)
{
    static std::vector<u8> room;
    if (room.size() < size)
        room.resize(size);
    return room.data();
}

}  // namespace

UnpackResult UnpackStream(FileHandle* file, u32 packed, void* destination, u32 unpacked)
{
    if (!UnpackedSizePossible(packed, unpacked))
        return UnpackResult::OtherError;
    u8* source = packedBytes(packed);
    if (!ReadSoft(file, source, packed))
        return UnpackResult::ReadError;
    if (packed == 0 && unpacked == 0) {
        winUpdate();
        return UnpackResult::Ok;
    }
    Bytef spare;
    uLongf length = unpacked;
    int result = uncompress(unpacked ? static_cast<Bytef*>(destination) : &spare, &length, source, packed);
    winUpdate();
    if (result == Z_DATA_ERROR)
        return UnpackResult::DataError;
    if (result != Z_OK || length != unpacked)
        return UnpackResult::OtherError;
    return UnpackResult::Ok;
}
