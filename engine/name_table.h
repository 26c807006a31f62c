// The engine's name tables: the AI-name table, the counted name lists that
// the loaders fill, and the tables of loaded libraries and base-object files.
// Names hold at most 31 characters; the add operations refuse (false) a
// table that is full, and cut a longer item name to its first 31 characters.
#pragma once

#include "platform/types.h"

#include <cstddef>

struct Animation;
struct BaseObject;
struct AudSample;

constexpr size_t kNameSize = 32;  // 31 characters and the terminator

// Per-tick function of a game object, called with its slot index.
using AIFunction = void (*)(i32 slot);

// ASCII letters compared without regard to case.
bool NamesMatch(const char* a, const char* b);
// Copies at most 31 characters and terminates.
void CopyName(char (&destination)[kNameSize], const char* source);

struct NameTable {
    struct Entry {
        char name[kNameSize];
        AIFunction value;
    };
    static constexpr i32 kCapacity = 64;

    Entry entries[kCapacity];
    i32 count = 0;

    // False when the table is full or the name has more than 31 characters.
    bool Add(const char* name, AIFunction value);
    // 1-based index of the first entry of exactly this name (case counts), 0 when none.
    i32 IndexOf(const char* name) const;
    // Value of entry `index` (0-based); null outside 0..count-1.
    AIFunction ValueAt(i32 index) const;
};

// The AI-name table, filled once at engine start by the game objects.
extern NameTable AINameTable;

struct NameListEntry {
    char name[kNameSize];
    void* value;  // an Animation, a sample or a BaseObject
};

// A list with room for exactly the count its loader announced; the head and
// its entries are one block of a memory sub-pool.
struct NameList {
    u32 count;
    u32 capacity;
    NameListEntry* entries;  // null when the capacity is 0

    // Allocates a zero-filled list with room for `capacity` entries.
    static NameList* Create(u8 pool, u32 capacity);

    bool Add(const char* name, void* value);
    // Also points the animation's (or base object's) name at the new entry.
    bool AddAnimation(const char* name, Animation* animation);
    bool AddBaseObject(const char* name, BaseObject* base);
    // Value of the first entry whose name matches without regard to case.
    void* Find(const char* name) const;
};

struct ResourceLibraryTable {
    struct Entry {
        char name[kNameSize];
        NameList* animations;
        NameList* sounds;
    };
    static constexpr i32 kCapacity = 512;

    Entry entries[kCapacity];
    i32 count = 0;

    bool Add(const char* name, NameList* animations, NameList* sounds);
    const Entry* Find(const char* name) const;
    NameList* FindAnimations(const char* name) const;
    NameList* FindSounds(const char* name) const;
    // Empties both lists of every library, freeing its samples, then the table.
    void Clear();
};

struct BaseObjectFileTable {
    struct Entry {
        char name[kNameSize];
        NameList* objects;
    };
    static constexpr i32 kCapacity = 512;

    Entry entries[kCapacity];
    i32 count = 0;

    bool Add(const char* name, NameList* objects);
    NameList* Find(const char* name) const;
    // Frees every registered base object's properties, then empties the table.
    void Clear();
};

extern ResourceLibraryTable ResourceLibraries;
extern BaseObjectFileTable BaseObjectFiles;
