// Names of data files and of the items inside them ("Pim\Anvil": the part
// before the last backslash names the file).
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>

// False for a name that could leave the program folder: empty, absolute
// (leading slash or backslash, or a drive letter) or with a ".." component.
bool IsSafeDataName(std::string_view name);

// Splits a full name at its last backslash; false when it has none.
bool SplitFullName(std::string_view fullName, std::string& file, std::string& item);

// Looks a data file up through loaderHooks.findDataFile after checking the name:
// 0 (with a log line) for a name that IsSafeDataName refuses.
i32 FindDataFile(const std::string& name, std::string& path);

// The name with its extension replaced: a '.' after the last path separator
// (backslash or slash) cuts it there, then the extension is appended.
std::string WithExtension(std::string_view name, std::string_view extension);
