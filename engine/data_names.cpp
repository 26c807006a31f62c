/*
 * Checks, splits and rebuilds data file names as plain text. Lookups pass the name check before
 * the loader hook sees them.
 */
#include "engine/data_names.h"

#include "engine/loader_hooks.h"
#include "platform/log.h"

bool IsSafeDataName(std::string_view name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    // A component ending at the end of the name sets start to size + 1, which ends the loop. Only
    // a whole ".." is refused, so "a..b" passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool SplitFullName(std::string_view fullName, std::string& file, std::string& item)
{
    size_t cut = fullName.rfind('\\');
    if (cut == std::string_view::npos)
        return false;
    file.assign(fullName.substr(0, cut));
    item.assign(fullName.substr(cut + 1));
    return true;
}

i32 FindDataFile(const std::string& name, std::string& path)
{
    if (!IsSafeDataName(name)) {
        logPrintf("Data file name \"%s\" refused: it leaves the program folder", name.c_str());
        return 0;
    }
    return loaderHooks.findDataFile(name.c_str(), path);
}

std::string WithExtension(std::string_view name, std::string_view extension)
{
    std::string result(name);
    size_t separator = result.find_last_of("/\\");
    size_t dot = result.rfind('.');
    // In "Pim.v2\Anvil" the dot lies before the separator, so nothing is cut and the extension is
    // simply appended.
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        result.resize(dot);
    result += extension;
    return result;
}
