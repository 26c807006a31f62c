// forge dump of data-store files, in either form; the form is told from the
// file's first bytes.
#include "engine/ascii_case.h"
#include "gamedata/data_store.h"
#include "tools/forge/dump/dump_support.h"
#include "tools/forge/registry.h"

#include <cstdio>
#include <fstream>

namespace {

// How much of a file looksText reads; a first token that starts beyond these 4096 bytes is not
// found.
constexpr size_t kTextHead = 4096;

// Reads four bytes, lowest first: 02 01 00 00 gives 258. The caller must make sure that at + 4
// bytes exist. The cast to u8 comes first because a signed char of 0xFF would otherwise spread
// ones over the upper bytes.
u32 headU32(const std::string& head, size_t at)
{
    u32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<u32>(static_cast<u8>(head[at + i])) << (8 * i);
    return value;
}

// The binary form has no signature: this checks that the first counts and
// the first name are plausible as far as the head shows them.
bool looksBinary(const std::string& head)
{
    // The limit on counts also keeps text out: four text characters read as a number far above it.
    // "sect", for example, gives 0x74636573, against a limit of 0x100000.
    constexpr u32 most = 1u << 20;
    if (head.size() < 4)
        return false;
    u32 sections = headU32(head, 0);
    // A store without sections is its zero count and nothing more, so only a head of exactly four
    // bytes passes.
    if (sections == 0)
        return head.size() == 4;
    if (sections > most || head.size() < 8)
        return false;
    u32 nameLength = headU32(head, 4);
    if (nameLength > 1024)
        return false;
    // The name starts at byte 8, after the section count and the name's length. A length of 5 puts
    // the entry count at byte 13 and the number after it at byte 17.
    size_t nameEnd = 8 + nameLength;
    // Control characters rule the name out, while bytes from 0x80 up pass. The loop stops at the
    // head's end if the name runs past it.
    for (size_t i = 8; i < nameEnd && i < head.size(); ++i)
        if (static_cast<u8>(head[i]) < 0x20 || head[i] == 0x7F)
            return false;
    // The head ends before the entry count is complete, so what was seen so far decides.
    if (nameEnd + 4 > head.size())
        return true;
    u32 entries = headU32(head, nameEnd);
    if (entries > most)
        return false;
    // The number after the entry count must be at most 5. It is tested only if there are entries
    // and the head holds all four of its bytes; with a 5-byte name that takes a head of 21 bytes.
    return entries == 0 || nameEnd + 8 > head.size() || headU32(head, nameEnd + 4) <= 5;
}

// The text form starts, after blanks and comments, with "section" or a type
// word. Comments can run past the head, so the file's start is read here.
bool looksText(const std::string& path, const std::string& shortHead)
{
    // The head passed in is used only if the file cannot be opened again.
    std::string head = shortHead;
    if (std::ifstream in{path, std::ios::binary}) {
        head.assign(kTextHead, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // A file shorter than the buffer would leave zero bytes at the end, so the string is cut
        // to what was read.
        head.resize(static_cast<size_t>(in.gcount()));
    }
    const std::string separators = " \t\n\r,";
    const size_t i = forge::firstTokenAt(head);
    if (i == std::string::npos)
        return false;
    // The word ends at the next separator. If there is none, the count is still large enough for
    // substr to run to the end of the text.
    std::string word = lowerAscii(head.substr(i, head.find_first_of(separators, i) - i));
    return word == "section" || word == "bool" || word == "int" || word == "double" || word == "string" ||
           word == "list";
}

// Declared ahead because lists and values call each other: a list may hold further lists, to any
// depth.
void dumpValue(forge::JsonWriter& json, const DataValue& value);

// Each item gets an object of its own, since dumpValue writes bare fields into whichever object is
// open.
void dumpList(forge::JsonWriter& json, const ValueList& list)
{
    json.beginArray();
    for (const DataValue& item : list) {
        json.beginObject();
        dumpValue(json, item);
        json.endObject();
    }
    json.endArray();
}

// The "type" and "value" fields (a blob: "size" and its bytes in hex).
void dumpValue(forge::JsonWriter& json, const DataValue& value)
{
    switch (value.Type()) {
    case DataType::Bool: json.field("type", "bool").field("value", value.AsBool()); break;
    case DataType::Int: json.field("type", "int").field("value", value.AsInt()); break;
    case DataType::Double: json.field("type", "double").field("value", value.AsDouble()); break;
    case DataType::String: json.field("type", "string").field("value", value.AsString()); break;
    case DataType::List:
        json.field("type", "list").key("value");
        dumpList(json, value.AsList());
        break;
    case DataType::Blob: {
        const DataBlob& blob = value.AsBlob();
        std::string hex;
        static const char digits[] = "0123456789abcdef";
        // Two digits a byte, high half first: 0x2F becomes "2f". A blob without data gives an
        // empty string, while "size" still shows the stored size.
        for (i32 i = 0; blob.data && i < blob.size; ++i) {
            hex += digits[blob.data[i] >> 4];
            hex += digits[blob.data[i] & 15];
        }
        json.field("type", "blob").field("size", blob.size).field("bytes", hex);
        break;
    }
    }
}

// Writes the sections that the store holds even when the reader reports failure, so a damaged file
// still shows the part that was read. "complete" is then false and the exit code is 1.
int dumpStore(const std::string& path, forge::JsonWriter& json, bool binary)
{
    DataStore store("", "");
    bool complete = binary ? store.ReadBinaryFile(path) : store.ReadTextFile(path);
    json.beginObject();
    json.field("format", binary ? "data-store-binary" : "data-store-text");
    json.field("complete", complete);
    json.key("sections").beginArray();
    for (const DataSection& section : store.Sections()) {
        json.beginObject().field("name", section.name).key("entries").beginArray();
        for (const DataEntry& entry : section.entries) {
            json.beginObject().field("key", entry.key);
            dumpValue(json, entry.value);
            json.endObject();
        }
        json.endArray().endObject();
    }
    json.endArray().endObject();
    if (complete)
        return 0;
    std::fprintf(stderr, "forge: %s: %s\n", path.c_str(),
                 binary ? "the store's binary form is damaged; reading stopped there" : "cannot read the file");
    return 1;
}

const forge::RegisterDumper binaryForm({
    "data-store-binary",
    [](const std::string&, const std::string& head) { return looksBinary(head); },
    [](const std::string& path, forge::JsonWriter& json) { return dumpStore(path, json, true); },
});

// Unlike the binary test, this one takes the path too, because it reads more of the file than the
// head shows.
const forge::RegisterDumper textForm({
    "data-store-text",
    [](const std::string& path, const std::string& head) { return looksText(path, head); },
    [](const std::string& path, forge::JsonWriter& json) { return dumpStore(path, json, false); },
});

}  // namespace
