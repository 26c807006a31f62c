// The binary form: little-endian, no header, no padding.
//   u32 section count; per section: u32 name length, name, u32 entry count;
//   per entry: u32 type, u32 key length, key, then the value: bool 1 byte,
//   int 4 bytes, double 8 bytes, string u32 length and text, list nothing,
//   blob u32 size and bytes.
// Lists therefore do not survive this form; an entry of type 4 or of any type
// above 5 is read up to its key and stores nothing.
#include "gamedata/data_store.h"

namespace {

bool writeText(File& file, std::string_view text)
{
    return writeU32(file, static_cast<u32>(text.size())) && file.Write(text.data(), static_cast<u32>(text.size()));
}

// A length-prefixed text; false when the length runs past the end of the file.
bool readText(File& file, std::string& text)
{
    u32 length;
    if (!readU32(file, length) || length > file.Remaining())
        return false;
    text.resize(length);
    return file.Read(text.data(), length) == length;
}

bool writeValue(File& file, const DataValue& value)
{
    switch (value.Type()) {
    case DataType::Bool: return writeU8(file, value.AsBool() ? 1 : 0);
    case DataType::Int: return writeI32(file, value.AsInt());
    case DataType::Double: return writeF64(file, value.AsDouble());
    case DataType::String: return writeText(file, value.AsString());
    case DataType::List: return true;
    case DataType::Blob: {
        const DataBlob& blob = value.AsBlob();
        u32 size = blob.data ? static_cast<u32>(blob.size) : 0;
        return writeU32(file, size) && file.Write(blob.data, size);
    }
    }
    return false;
}

enum class ReadResult { Value, Nothing, Damaged };

// One entry's value of the given type. A list, and any type above the blob,
// has nothing stored after its key.
ReadResult readValue(File& file, u32 type, DataValue& value)
{
    if (type > static_cast<u32>(DataType::Blob))
        return ReadResult::Nothing;
    switch (static_cast<DataType>(type)) {
    case DataType::Bool: {
        u8 b;
        if (!readU8(file, b))
            return ReadResult::Damaged;
        value.SetBool(b != 0);
        return ReadResult::Value;
    }
    case DataType::Int: {
        i32 i;
        if (!readI32(file, i))
            return ReadResult::Damaged;
        value.SetInt(i);
        return ReadResult::Value;
    }
    case DataType::Double: {
        double d;
        if (!readF64(file, d))
            return ReadResult::Damaged;
        value.SetDouble(d);
        return ReadResult::Value;
    }
    case DataType::String: {
        std::string text;
        if (!readText(file, text))
            return ReadResult::Damaged;
        value.SetString(text);
        return ReadResult::Value;
    }
    case DataType::List:
        return ReadResult::Nothing;
    case DataType::Blob: {
        u32 size;
        if (!readU32(file, size) || size > file.Remaining() || size > 0x7FFFFFFF)
            return ReadResult::Damaged;
        std::vector<u8> bytes(size);
        if (file.Read(bytes.data(), size) != size)
            return ReadResult::Damaged;
        value.SetBlob(DataBlob::View(bytes.data(), static_cast<i32>(size)));
        return ReadResult::Value;
    }
    }
    return ReadResult::Nothing;
}

}  // namespace

bool DataStore::WriteBinary(File& file)
{
    bool ok = writeU32(file, static_cast<u32>(sections_.Count()));
    for (const DataSection& section : sections_) {
        ok = ok && writeText(file, section.name) && writeU32(file, static_cast<u32>(section.entries.Count()));
        for (const DataEntry& entry : section.entries)
            ok = ok && writeU32(file, static_cast<u32>(entry.value.Type())) && writeText(file, entry.key) &&
                 writeValue(file, entry.value);
    }
    return ok;
}

bool DataStore::ReadBinary(File& file)
{
    u32 sectionCount;
    if (!readU32(file, sectionCount))
        return false;
    std::string name, key;
    DataValue value;
    for (u32 s = 0; s < sectionCount; ++s) {
        u32 entryCount;
        if (!readText(file, name) || !readU32(file, entryCount))
            return false;
        for (u32 e = 0; e < entryCount; ++e) {
            u32 type;
            if (!readU32(file, type) || !readText(file, key))
                return false;
            ReadResult result = readValue(file, type, value);
            if (result == ReadResult::Damaged)
                return false;
            if (result == ReadResult::Value)
                Set(name, key, value);
        }
    }
    return true;
}
