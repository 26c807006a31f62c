// A store's contents in one line, for comparing with what a test expects:
// "SECTION/KEY=TYPE VALUE" for each entry, separated by "; ".
#pragma once

#include "gamedata/data_store.h"

#include <cstdio>
#include <string>
#include <vector>

// Lists recurse, so nested items carry their types too: a list holding the int 1 becomes "list
// [int 1]". A blob shows its size alone, so two blobs of equal length look the same.
inline std::string describeValue(const DataValue& value)
{
    switch (value.Type()) {
    case DataType::Bool: return value.AsBool() ? "bool true" : "bool false";
    case DataType::Int: return "int " + std::to_string(value.AsInt());
    case DataType::Double: {
        char buffer[64];
        // The %g form keeps six significant digits, which hides the rounding of doubles that went
        // through text.
        std::snprintf(buffer, sizeof buffer, "double %g", value.AsDouble());
        return buffer;
    }
    case DataType::String: return "string \"" + value.AsString() + "\"";
    case DataType::List: {
        std::string out = "list [";
        for (const DataValue& item : value.AsList())
            out += (out.back() == '[' ? "" : ", ") + describeValue(item);
        return out + "]";
    }
    case DataType::Blob: return "blob " + std::to_string(value.AsBlob().size);
    }
    return "?";
}

// Goes by entries, so a section without any leaves no trace. Tests that care about empty sections
// count Sections() instead.
inline std::vector<std::string> describeEntries(const DataStore& store)
{
    std::vector<std::string> out;
    for (const DataSection& section : store.Sections())
        for (const DataEntry& entry : section.entries)
            out.push_back(section.name + "/" + entry.key + "=" + describeValue(entry.value));
    return out;
}

inline std::string describeStore(const DataStore& store)
{
    std::string out;
    for (const std::string& entry : describeEntries(store))
        out += (out.empty() ? "" : "; ") + entry;
    return out;
}
