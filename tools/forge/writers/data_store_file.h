// Data-store files in both forms, written field by field from a plain list of
// sections, so that fixtures may hold what the game itself never writes
// (sections without entries, repeated keys).
#pragma once

#include "gamedata/data_value.h"

#include <string>
#include <vector>

class DataStore;

namespace forge {

struct StoreEntry {
    std::string key;
    DataValue value;
};

struct StoreSection {
    std::string name;
    std::vector<StoreEntry> entries;
};

using StoreContents = std::vector<StoreSection>;

// The sections and entries of a store, in order.
StoreContents storeContents(const DataStore& store);

// The binary form: u32 counts and lengths, little-endian; lists leave only
// their type and key.
std::string writeStoreBinary(const StoreContents& sections);

// The text form with CR LF line ends: "section NAME", an empty line, one
// "TYPE KEY VALUE" line per entry, an empty line. Blobs are left out; names
// that are not one plain word are quoted, and '"' in quoted text becomes '\''.
std::string writeStoreText(const StoreContents& sections);

}  // namespace forge
