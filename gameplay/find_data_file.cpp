#include "gameplay/find_data_file.h"

#include "host/paths.h"

#include <cstring>
#include <optional>
#include <string>

char FallbackDataFolder[FILE_NAME_MAX + 1] = "";

i32 FindDataFile(char* name, char* path, u32 capacity)
{
    if (!name || !path || capacity == 0)
        return DATA_FILE_MISSING;
    std::optional<std::string> confined = host::confineToFolder(name);
    if (!confined || confined->size() >= capacity)
        return DATA_FILE_MISSING;
    if (fileExists(confined->c_str())) {
        if (*confined != name)
            std::memcpy(name, confined->c_str(), confined->size() + 1);
        return DATA_FILE_FOUND;
    }
    if (!FallbackDataFolder[0])
        return DATA_FILE_MISSING;
    std::string fallback = std::string(FallbackDataFolder) + *confined;
    if (fallback.size() >= capacity || !fileExists(fallback.c_str()))
        return DATA_FILE_MISSING;
    std::memcpy(path, fallback.c_str(), fallback.size() + 1);
    std::memcpy(name, fallback.c_str(), fallback.size() + 1);
    return DATA_FILE_IN_FALLBACK;
}
