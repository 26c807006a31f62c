// The zlib streams of the level, tile-set and library files: each is read
// whole in soft-error mode and unpacked in one go into its final block. The
// packed bytes pass through a buffer kept for them outside the pool.
#pragma once

#include "platform/types.h"

struct FileHandle;

enum class UnpackResult {
    Ok,
    ReadError,    // the packed bytes could not be read
    DataError,    // zlib found the stream damaged
    OtherError,   // any other zlib failure, or a size other than announced
};

// Reads `packed` bytes at the file's position and unpacks them into
// `destination`, which holds exactly `unpacked` bytes; the result must fill
// it. Pumps window messages once when done.
UnpackResult UnpackStream(FileHandle* file, u32 packed, void* destination, u32 unpacked);

// Reads exactly `count` bytes in soft-error mode; false on a short read.
bool ReadSoft(FileHandle* file, void* buffer, u32 count);

// A working buffer from the pool's general blocks, freed with its scope:
// zero-filled, or left for the caller to fill whole (bytes read or unpacked
// into it).
class WorkBuffer {
public:
    enum Contents { Zeroed, ToFill };
    explicit WorkBuffer(u32 size, Contents contents = Zeroed);
    ~WorkBuffer();
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    u8* data() const { return data_; }

private:
    u8* data_;
};
