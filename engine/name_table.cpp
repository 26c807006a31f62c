/*
 * Keeps fixed-size arrays of names beside pointers and answers lookups by walking them from the
 * front. Loaders fill a NameList and register it by name in one of the two file tables, which
 * store the pointer and not a copy. All the adds append, and none looks for a duplicate, so a
 * repeated name is stored but the earlier entry keeps answering. The two Clear methods release
 * what the list items own before they reset the counts.
 */
#include "engine/name_table.h"

#include "engine/base_object.h"
#include "engine/sprite_library.h"
#include "platform/memory.h"
#include "platform/sound.h"

#include <cstring>

NameTable AINameTable;
ResourceLibraryTable ResourceLibraries;
BaseObjectFileTable BaseObjectFiles;

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool fitsName(const char* name) { return std::strlen(name) < kNameSize; }

}  // namespace

// Equal characters that are both the terminator end the loop, and a shorter name differs at its
// terminator, so neither string is read past its end.
bool NamesMatch(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (fold(*a) != fold(*b))
            return false;
        if (!*a)
            return true;
    }
}

// The rest of the field is zeroed: "abc" gives 3 letters and 29 zeros, while a 40-character name
// gives 31 characters and one zero.
void CopyName(char (&destination)[kNameSize], const char* source)
{
    size_t length = strnlen(source, kNameSize - 1);
    std::memcpy(destination, source, length);
    std::memset(destination + length, 0, kNameSize - length);
}

bool NameTable::Add(const char* name, AIFunction value)
{
    if (count >= kCapacity || !fitsName(name))
        return false;
    CopyName(entries[count].name, name);
    entries[count].value = value;
    ++count;
    return true;
}

// One less than the result is the index ValueAt takes; a miss then becomes -1, which ValueAt
// answers with null.
i32 NameTable::IndexOf(const char* name) const
{
    for (i32 i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, name) == 0)
            return i + 1;
    return 0;
}

AIFunction NameTable::ValueAt(i32 index) const
{
    return index >= 0 && index < count ? entries[index].value : nullptr;
}

NameList* NameList::Create(u8 pool, u32 capacity)
{
    u64 bytes = sizeof(NameList) + u64(capacity) * sizeof(NameListEntry);
    auto* list = static_cast<NameList*>(memPoolAlloc(pool, static_cast<u32>(bytes)));
    list->count = 0;
    list->capacity = capacity;
    // The entries start right behind the head in the same block, so they have no allocation of
    // their own to release.
    list->entries = capacity ? reinterpret_cast<NameListEntry*>(list + 1) : nullptr;
    return list;
}

bool NameList::Add(const char* name, void* value)
{
    if (count >= capacity)
        return false;
    CopyName(entries[count].name, name);
    entries[count].value = value;
    ++count;
    return true;
}

bool NameList::AddAnimation(const char* name, Animation* animation)
{
    if (!Add(name, animation))
        return false;
    // Add has already raised the count, so the new entry is at count - 1. The entries never move,
    // so the pointer holds as long as the list's block does.
    animation->name = &entries[count - 1];
    return true;
}

bool NameList::AddBaseObject(const char* name, BaseObject* base)
{
    if (!Add(name, base))
        return false;
    base->name = &entries[count - 1];
    return true;
}

void* NameList::Find(const char* name) const
{
    for (u32 i = 0; i < count; ++i)
        if (NamesMatch(entries[i].name, name))
            return entries[i].value;
    return nullptr;
}

bool ResourceLibraryTable::Add(const char* name, NameList* animations, NameList* sounds)
{
    if (count >= kCapacity || !fitsName(name))
        return false;
    CopyName(entries[count].name, name);
    entries[count].animations = animations;
    entries[count].sounds = sounds;
    ++count;
    return true;
}

const ResourceLibraryTable::Entry* ResourceLibraryTable::Find(const char* name) const
{
    for (i32 i = 0; i < count; ++i)
        if (NamesMatch(entries[i].name, name))
            return &entries[i];
    return nullptr;
}

NameList* ResourceLibraryTable::FindAnimations(const char* name) const
{
    const Entry* entry = Find(name);
    return entry ? entry->animations : nullptr;
}

NameList* ResourceLibraryTable::FindSounds(const char* name) const
{
    const Entry* entry = Find(name);
    return entry ? entry->sounds : nullptr;
}

// Both list pointers of an entry must be non-null here. The lists' own blocks are not given back,
// just marked empty.
void ResourceLibraryTable::Clear()
{
    for (i32 i = 0; i < count; ++i) {
        entries[i].animations->count = 0;
        NameList* sounds = entries[i].sounds;
        // A sound entry may hold null, which is skipped. The sound count is reset after this loop
        // because it bounds it.
        for (u32 k = 0; k < sounds->count; ++k)
            if (sounds->entries[k].value)
                sndFreeSample(static_cast<AudSample*>(sounds->entries[k].value));
        sounds->count = 0;
    }
    count = 0;
}

bool BaseObjectFileTable::Add(const char* name, NameList* objects)
{
    if (count >= kCapacity || !fitsName(name))
        return false;
    CopyName(entries[count].name, name);
    entries[count].objects = objects;
    ++count;
    return true;
}

NameList* BaseObjectFileTable::Find(const char* name) const
{
    for (i32 i = 0; i < count; ++i)
        if (NamesMatch(entries[i].name, name))
            return entries[i].objects;
    return nullptr;
}

// Each stored value must be a valid base object, as there is no null check. The objects and their
// list stay allocated; their properties are freed.
void BaseObjectFileTable::Clear()
{
    for (i32 i = 0; i < count; ++i) {
        NameList* objects = entries[i].objects;
        for (u32 k = 0; k < objects->count; ++k)
            static_cast<BaseObject*>(objects->entries[k].value)->properties.Free();
        objects->count = 0;
    }
    count = 0;
}
