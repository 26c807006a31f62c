/*
 * Looks a name up as given, confined to the program's folders, and then under the fallback folder.
 * FindDataFile reports through the caller's buffers; FindDataFileForLoaders wraps it for callers
 * that just need to know where the file is.
 */
#include "gameplay/find_data_file.h"

#include "host/paths.h"

#include <cstring>
#include <optional>
#include <string>

char FallbackDataFolder[FILE_NAME_MAX + 1] = "";

i32 FindDataFile(char* name, char* path, u32 capacity, std::string* found)
{
    if (!name || !path || capacity == 0)
        return DATA_FILE_MISSING;
    std::optional<std::string> confined = host::confineToFolder(name);
    // A name as long as the buffer is refused too, since the copies below need one byte for the
    // terminator.
    if (!confined || confined->size() >= capacity)
        return DATA_FILE_MISSING;
    std::string where = fileFind(confined->c_str());
    if (!where.empty()) {
        if (*confined != name)
            std::memcpy(name, confined->c_str(), confined->size() + 1);
        if (found)
            *found = std::move(where);
        return DATA_FILE_FOUND;
    }
    if (!FallbackDataFolder[0])
        return DATA_FILE_MISSING;
    std::string fallback = std::string(FallbackDataFolder) + *confined;
    if (fallback.size() >= capacity || (where = fileFind(fallback.c_str())).empty())
        return DATA_FILE_MISSING;
    std::memcpy(path, fallback.c_str(), fallback.size() + 1);
    std::memcpy(name, fallback.c_str(), fallback.size() + 1);
    if (found)
        *found = std::move(where);
    return DATA_FILE_IN_FALLBACK;
}

i32 FindDataFileForLoaders(const char* name, std::string& path)
{
    char looked[FILE_NAME_MAX + 1], fallback[FILE_NAME_MAX + 1] = "";
    if (!name || std::strlen(name) >= sizeof looked)
        return DATA_FILE_MISSING;
    // FindDataFile may write over its name, so it works on a copy and the caller's text stays
    // unchanged.
    std::memcpy(looked, name, std::strlen(name) + 1);
    std::string found;
    const i32 result = FindDataFile(looked, fallback, sizeof looked, &found);
    // path keeps its old content when nothing was found.
    if (result != DATA_FILE_MISSING)
        path = std::move(found);
    return result;
}
