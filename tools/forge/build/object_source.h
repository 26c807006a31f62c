// The text source of a base-object file:
//   object NAME kind N [ai AINAME]
//     int KEY VALUE | float KEY VALUE | text KEY WORDS...    properties
//     | word KEY WORD                                       (text of one word)
//     anim ID LIBRARY\ANIMATION                             animations by id
//   end
#pragma once

#include "tools/forge/build/text_source.h"
#include "tools/forge/writers/base_object_writer.h"

#include <filesystem>

namespace forge {

// A property line ("int", "float", "text" or "word") of the cursor's words from
// `at`; false when the word there is none of these.
bool readProperty(const SourceCursor& cursor, size_t& at, std::vector<Property>& properties);

std::vector<BaseObjectEntry> readObjectSource(const std::filesystem::path& path);

}  // namespace forge
