/*
 * Copies a DataStore into plain sections and entries and writes those as binary or as text. The
 * binary form puts a count before each group and a type number before each entry, and the text
 * form puts a type word before each key. Values go through one switch per form, and lists in the
 * text form recurse through listText and valueText.
 */
#include "tools/forge/writers/data_store_file.h"

#include "gamedata/data_store.h"

#include <bit>
#include <cstdio>

namespace forge {

namespace {

void putU32(std::string& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

void putText(std::string& out, const std::string& text)
{
    putU32(out, static_cast<u32>(text.size()));
    out += text;
}

void putBinaryValue(std::string& out, const DataValue& value)
{
    switch (value.Type()) {
    case DataType::Bool: out += static_cast<char>(value.AsBool() ? 1 : 0); break;
    case DataType::Int: putU32(out, static_cast<u32>(value.AsInt())); break;
    case DataType::Double: {
        u64 bits = std::bit_cast<u64>(value.AsDouble());
        putU32(out, static_cast<u32>(bits));
        putU32(out, static_cast<u32>(bits >> 32));
        break;
    }
    case DataType::String: putText(out, value.AsString()); break;
    // A list adds no bytes, so in the binary form its entry is only the type number and the key.
    case DataType::List: break;
    case DataType::Blob: {
        const DataBlob& blob = value.AsBlob();
        // A blob without data is written with size 0, whatever size it states.
        u32 size = blob.data ? static_cast<u32>(blob.size) : 0;
        putU32(out, size);
        out.append(reinterpret_cast<const char*>(blob.data), size);
        break;
    }
    }
}

// A double quote inside the text becomes a single one, so that it cannot end the quoted text
// early.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? '\'' : c;
    return out + "\"";
}

std::string nameText(const std::string& name)
{
    // The length 6 is given so that the zero byte counts as one of the characters that force
    // quotes.
    bool plain = !name.empty() && name.find_first_of(std::string(" \t\n\r,\0", 6)) == std::string::npos &&
                 name[0] != '"' && name.rfind("//", 0) != 0;
    return plain ? name : quoted(name);
}

std::string valueText(const DataValue& value);

// Items of one type share a single type word, as in int { 1 2 }, while mixed items each carry
// their own, as in { int 1 string "a" }. Blobs are left out, and a list with nothing else is
// written as an empty int list.
std::string listText(const ValueList& list)
{
    std::vector<const DataValue*> items;
    for (const DataValue& item : list)
        if (item.Type() != DataType::Blob)
            items.push_back(&item);
    if (items.empty())
        return "int { }";
    bool uniform = true;
    // A string that is just "}" also forces the mixed form, which puts a type word ahead of it.
    for (const DataValue* item : items)
        uniform = uniform && item->Type() == items[0]->Type() &&
                  !(item->Type() == DataType::String && item->AsString() == "}");
    std::string out = uniform ? std::string(dataTypeWord(items[0]->Type())) + " { " : "{ ";
    for (const DataValue* item : items)
        out += (uniform ? "" : std::string(dataTypeWord(item->Type())) + " ") + valueText(*item) + " ";
    return out + "}";
}

std::string valueText(const DataValue& value)
{
    switch (value.Type()) {
    case DataType::Bool: return value.AsBool() ? "true" : "false";
    case DataType::Int: return std::to_string(value.AsInt());
    case DataType::Double: {
        // With %f the largest double takes 309 digits, a sign, a point and six decimals, 317
        // characters in all, so the buffer holds any value.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%f", value.AsDouble());
        return buffer;
    }
    case DataType::String: return quoted(value.AsString());
    case DataType::List: return listText(value.AsList());
    case DataType::Blob: return "";
    }
    return "";
}

}  // namespace

StoreContents storeContents(const DataStore& store)
{
    StoreContents sections;
    for (const DataSection& section : store.Sections()) {
        StoreSection& out = sections.emplace_back();
        out.name = section.name;
        for (const DataEntry& entry : section.entries)
            out.entries.push_back({entry.key, entry.value});
    }
    return sections;
}

std::string writeStoreBinary(const StoreContents& sections)
{
    std::string out;
    putU32(out, static_cast<u32>(sections.size()));
    for (const StoreSection& section : sections) {
        putText(out, section.name);
        putU32(out, static_cast<u32>(section.entries.size()));
        for (const StoreEntry& entry : section.entries) {
            putU32(out, static_cast<u32>(entry.value.Type()));
            putText(out, entry.key);
            putBinaryValue(out, entry.value);
        }
    }
    return out;
}

std::string writeStoreText(const StoreContents& sections)
{
    std::string out;
    for (const StoreSection& section : sections) {
        out += "section " + nameText(section.name) + "\r\n";
        // An entry whose type has no word is skipped here, though writeStoreBinary writes it.
        for (const StoreEntry& entry : section.entries)
            if (const char* word = dataTypeWord(entry.value.Type()))
                out += "\r\n" + std::string(word) + " " + nameText(entry.key) + " " + valueText(entry.value);
        out += "\r\n\r\n";
    }
    return out;
}

}  // namespace forge
