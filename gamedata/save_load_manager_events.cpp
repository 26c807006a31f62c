// The event map's part of a level snapshot.
#include "engine/base_object.h"
#include "engine/byte_stream.h"
#include "engine/level_data.h"
#include "engine/little_endian.h"
#include "engine/name_table.h"
#include "gamedata/save_load_manager.h"

#include <cstring>
#include <string>

namespace {

// x, y, two lengths, the value and an empty property list.
constexpr u64 kSmallestRecord = 6 * 4;

bool writeU32(ByteStream& out, u32 value)
{
    u8 bytes[4];
    storeU32(bytes, value);
    return out.write(bytes, 4);
}

// The length goes first and the terminating zero is not written, so readText takes exactly that
// many bytes.
void writeText(ByteStream& out, const char* text)
{
    u32 length = static_cast<u32>(std::strlen(text));
    writeU32(out, length);
    out.write(text, length);
}

bool readU32(ByteStream& in, u32& value)
{
    u8 bytes[4];
    if (!in.read(bytes, 4))
        return false;
    value = loadU32(bytes);
    return true;
}

bool readText(ByteStream& in, std::string& text)
{
    u32 length;
    // The length is held against the bytes left before the resize, so a damaged one cannot ask for
    // up to 4 GB.
    if (!readU32(in, length) || length > in.remaining())
        return false;
    text.resize(length);
    return in.read(text.data(), length);
}

}  // namespace

std::vector<u8> WriteEventRecords(u32& count)
{
    MemoryWriter out;
    count = 0;
    // Without an event map the loop ends at once: count stays 0 and the result is empty.
    for (u32 x = 0; EventMap && x < EventMapWidth; ++x) {
        for (u32 y = 0; y < EventMapHeight; ++y) {
            const EventCell& cell = EventMap[y][x];
            if (!cell.base)
                continue;
            writeU32(out, x);
            writeU32(out, y);
            writeText(out, cell.base->file);
            // A base object without a name is stored with an empty one, and Parse then leaves the
            // record's base null.
            writeText(out, cell.base->name ? cell.base->name->name : "");
            writeU32(out, cell.value);
            cell.properties.Write(out);
            ++count;
        }
    }
    return out.bytes();
}

EventRecords::~EventRecords() { Forget(); }

void EventRecords::Forget()
{
    for (Record& record : records_)
        record.properties.Free();
    records_.clear();
}

bool EventRecords::Parse(const u8* bytes, u64 size, i32 count)
{
    Forget();
    // A count that the bytes cannot hold is refused before the reserve below: at 24 bytes a
    // record, 100 bytes allow at most 4. The negative test comes first because the cast would turn
    // -1 into a huge number.
    if (count < 0 || static_cast<u64>(count) > size / kSmallestRecord)
        return false;
    MemoryReader in(bytes, size);
    std::string file, name;
    records_.reserve(static_cast<size_t>(count));
    for (i32 i = 0; i < count; ++i) {
        // The record joins the list before it is read, so that Forget also frees the properties of
        // one that fails halfway.
        Record& record = records_.emplace_back();
        if (!readU32(in, record.x) || !readU32(in, record.y) || !readText(in, file) || !readText(in, name) ||
            !readU32(in, record.value) || !record.properties.Read(in)) {
            Forget();
            return false;
        }
        if (!name.empty())
            record.base = FindBaseObject((file + "\\" + name).c_str());
    }
    return true;
}

void EventRecords::Apply()
{
    for (u32 y = 0; EventMap && y < EventMapHeight; ++y) {
        for (u32 x = 0; x < EventMapWidth; ++x) {
            EventMap[y][x].value = 0;
            EventMap[y][x].base = nullptr;
        }
    }
    for (Record& record : records_) {
        // A skipped record keeps its property list, which Forget frees later.
        if (!EventMap || record.x >= EventMapWidth || record.y >= EventMapHeight)
            continue;
        EventCell& cell = EventMap[record.y][record.x];
        cell.value = record.value;
        cell.base = record.base;
        cell.properties.Free();
        cell.properties = record.properties;
        // The cell now holds the same block; without this, Forget would free it under the cell.
        record.properties.block = nullptr;
    }
}
