/*
 * Measures a received name with a bounded scan before looking it up, so a name without a
 * terminator in its first kNetLevelNameSize bytes is refused.
 */
#include "frontend/net_level_name.h"

#include "multiplayer/qmplay.h"

#include <cstring>
#include <string>

const char* LocalNetworkLevel(const char* name, bool emptyEnds)
{
    const size_t length = name ? strnlen(name, kNetLevelNameSize) : 0;
    if (length == 0)
        return emptyEnds ? "" : nullptr;
    if (length >= kNetLevelNameSize)
        return nullptr;
    return FindNetworkLevel(std::string(name, length).c_str());
}
