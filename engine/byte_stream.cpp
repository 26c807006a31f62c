/*
 * Copies bytes from or to memory; a read past the end is refused whole and leaves the position
 * where it was.
 */
#include "engine/byte_stream.h"

#include <cstring>

bool MemoryReader::read(void* buffer, u32 count)
{
    if (count > size_ - position_)
        return false;
    if (count)
        std::memcpy(buffer, data_ + position_, count);
    position_ += count;
    return true;
}

bool MemoryWriter::write(const void* buffer, u32 count)
{
    const u8* p = static_cast<const u8*>(buffer);
    bytes_.insert(bytes_.end(), p, p + count);
    return true;
}
