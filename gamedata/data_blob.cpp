/*
 * Implements the ownership rules of a byte buffer that either borrows its bytes through View or
 * owns a malloc copy. Copying always makes an owner, moving hands over buffer and ownership
 * together, and Release frees only what is owned.
 */
#include "gamedata/data_blob.h"

#include <cstdlib>
#include <cstring>
#include <utility>

DataBlob DataBlob::View(const void* bytes, i32 size)
{
    DataBlob blob;
    blob.size = size > 0 ? size : 0;
    blob.data = static_cast<u8*>(const_cast<void*>(bytes));
    return blob;
}

DataBlob::DataBlob(const DataBlob& other) : size(other.size > 0 ? other.size : 0), owned(true)
{
    if (size > 0 && other.data) {
        data = static_cast<u8*>(std::malloc(static_cast<size_t>(size)));
        if (data)
            std::memcpy(data, other.data, static_cast<size_t>(size));
    }
    // A failed allocation ends as an empty blob, so size never promises bytes that are not there.
    if (!data)
        size = 0;
}

DataBlob& DataBlob::operator=(const DataBlob& other)
{
    if (this != &other) {
        // The copy is finished before the old bytes are released, so other may even view this
        // blob's own buffer.
        DataBlob copy(other);
        *this = std::move(copy);
    }
    return *this;
}

DataBlob::DataBlob(DataBlob&& other) noexcept
    : size(std::exchange(other.size, 0)), data(std::exchange(other.data, nullptr)), owned(std::exchange(other.owned, false))
{
}

DataBlob& DataBlob::operator=(DataBlob&& other) noexcept
{
    if (this != &other) {
        Release();
        size = std::exchange(other.size, 0);
        data = std::exchange(other.data, nullptr);
        owned = std::exchange(other.owned, false);
    }
    return *this;
}

void DataBlob::Release()
{
    if (owned && data) {
        std::free(data);
        data = nullptr;
    }
}

bool DataBlob::operator==(const DataBlob& other) const
{
    if (size != other.size)
        return false;
    if (size <= 0)
        return true;
    // Without bytes on one side memcmp cannot run; two missing buffers of equal size count as
    // equal.
    if (!data || !other.data)
        return data == other.data;
    return std::memcmp(data, other.data, static_cast<size_t>(size)) == 0;
}
