// Writes base-object files (".bres", "BFIL").
#pragma once

#include "tools/forge/writers/bytes.h"
#include "tools/forge/writers/property_block.h"

#include <string>

namespace forge {

struct BaseObjectAnimationName {
    u16 id = 0;
    std::string fullName;  // "library\animation"
};

struct BaseObjectEntry {
    std::string name;
    u16 kind = 0;
    std::string ai;  // empty: no AI behaviour
    std::vector<Property> properties;
    std::vector<BaseObjectAnimationName> animations;
};

Bytes writeBaseObjects(const std::vector<BaseObjectEntry>& objects);

}  // namespace forge
