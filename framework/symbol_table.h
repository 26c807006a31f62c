// The named numbers of the dialog script: case-sensitive names, each with a
// value, found through 257 hash chains that are kept in name order, so a
// search for a name that is not there stops at the first greater one. The
// first definition of a name holds.
#pragma once

#include "platform/types.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class KGSymbolTable {
public:
    static constexpr u32 kBuckets = 257;

    // The name's entry index, or -1.
    i32 Find(std::string_view name) const;
    // The entry index of the name, which keeps its first value when it is
    // defined already.
    i32 Define(std::string_view name, i32 value);
    // The value of an entry; 0 for an index that names none.
    i32 Value(i32 index) const;
    size_t Count() const { return m_entries.size(); }

    // The name's chain: h = byte + 8 * h over its (signed) bytes, modulo 257.
    static u32 Bucket(std::string_view name);

private:
    struct Entry {
        std::string name;
        i32 value = 0;
    };
    std::vector<Entry> m_entries;
    std::array<std::vector<u32>, kBuckets> m_chains;  // entry indices in name order
};
