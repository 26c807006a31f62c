// An ordered list of strings with index access: the words of a text-form
// data store while it is read, and the target names of boxes and switches.
#pragma once

#include "gamedata/indexed_list.h"

#include <string>

class StringList : public IndexedList<std::string> {
public:
    // Appends a copy of the text; its index, or -1 when no room was found.
    i32 Add(std::string text) { return Append(std::move(text)); }
};
