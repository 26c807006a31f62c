#include "engine/byte_stream.h"

#include "platform/file.h"

#include <cstring>

FileStream::FileStream(FileHandle* file) : file_(file), size_(fileSize(file)) {}

bool FileStream::read(void* buffer, u32 count)
{
    fileSetSoftErrors(file_);
    bool ok = fileRead(file_, buffer, count);
    bool failed = fileClearError(file_);
    return ok && !failed;
}

u64 FileStream::remaining() const
{
    u64 here = fileTell(file_);
    return here < size_ ? size_ - here : 0;
}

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
