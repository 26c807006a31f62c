/*
 * Stores names with their values in one growing list and finds them through hash chains of list
 * indices, so an index handed out stays good as more names are defined.
 */
#include "framework/symbol_table.h"

#include <algorithm>

u32 KGSymbolTable::Bucket(std::string_view name)
{
    u32 h = 0;
    // Unsigned arithmetic wraps on long names; "ab" gives 97, then 98 + 8 * 97 = 874, which is
    // chain 103.
    for (char c : name)
        h = static_cast<u32>(static_cast<i32>(static_cast<signed char>(c))) + 8 * h;
    return h % kBuckets;
}

i32 KGSymbolTable::Find(std::string_view name) const
{
    for (u32 index : m_chains[Bucket(name)]) {
        const int order = m_entries[index].name.compare(name);
        if (order == 0)
            return static_cast<i32>(index);
        if (order > 0)
            break;
    }
    return -1;
}

i32 KGSymbolTable::Define(std::string_view name, i32 value)
{
    std::vector<u32>& chain = m_chains[Bucket(name)];
    // The sorted place serves both to find a name already there and to insert a new one, which
    // keeps the order that the early stop in Find needs.
    auto place = std::lower_bound(chain.begin(), chain.end(), name,
                                  [this](u32 index, std::string_view n) { return m_entries[index].name < n; });
    if (place != chain.end() && m_entries[*place].name == name)
        return static_cast<i32>(*place);
    const u32 index = static_cast<u32>(m_entries.size());
    m_entries.push_back({std::string(name), value});
    chain.insert(place, index);
    return static_cast<i32>(index);
}

i32 KGSymbolTable::Value(i32 index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_entries.size() ? m_entries[static_cast<size_t>(index)].value : 0;
}
