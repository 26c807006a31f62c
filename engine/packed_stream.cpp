#include "engine/packed_stream.h"

#include "engine/pool_room.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/window.h"

#include <zlib.h>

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

UnpackResult UnpackStream(FileHandle* file, u32 packed, void* destination, u32 unpacked)
{
    if (!UnpackedSizePossible(packed, unpacked))
        return UnpackResult::OtherError;
    WorkBuffer source(packed, WorkBuffer::ToFill);
    if (!ReadSoft(file, source.data(), packed))
        return UnpackResult::ReadError;
    if (packed == 0 && unpacked == 0) {
        winUpdate();
        return UnpackResult::Ok;
    }
    Bytef spare;
    uLongf length = unpacked;
    int result = uncompress(unpacked ? static_cast<Bytef*>(destination) : &spare, &length, source.data(), packed);
    winUpdate();
    if (result == Z_DATA_ERROR)
        return UnpackResult::DataError;
    if (result != Z_OK || length != unpacked)
        return UnpackResult::OtherError;
    return UnpackResult::Ok;
}
