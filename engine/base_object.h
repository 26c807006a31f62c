// Base objects: the templates from which game objects are made, loaded from
// base-object files (".bres", signature "BFIL"), one file holding many.
// Objects are named "file\object"; a file loads once, on first use.
#pragma once

#include "engine/name_table.h"
#include "engine/property_list.h"
#include "platform/types.h"

struct Animation;

struct BaseObjectAnimation {
    u32 id;
    Animation* animation;
};

struct BaseObject {
    NameListEntry* name;  // its entry in the file's object list
    char file[kNameSize];  // the base-object file it came from
    u32 aiCode;            // 1-based index into the AI-name table, 0 for none
    char aiName[kNameSize];  // the AI name as stored (its first 31 characters), for tools
    PropertyList properties;  // owned
    BaseObjectAnimation* animations;
    u32 animationCount;
    u16 kind;
};

constexpr u16 kKindWaterPoint = 14;
// Names in the file hold at most this many characters.
constexpr u32 kMaxStoredNameLength = 63;

// True when the file is loaded now or was before; false when it is missing,
// cannot be opened or is damaged (then it is not registered, with a log line
// for a damaged file). *damaged, when given, is set to whether the file is
// there but could not be read.
bool LoadBaseObjects(const char* name, bool* damaged = nullptr);

// Loads the file if needed; null when the name has no backslash or the
// object is missing.
BaseObject* FindBaseObject(const char* fullName);
