// Names from data on any bytes: a confined name stays inside the one current
// folder, and the data-file lookup finds only files there (or in the
// fallback folder) and rewrites the name only to such a file.
#include "gameplay/find_data_file.h"
#include "host/paths.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

void checkConfined(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find('\0') != std::string::npos ||
        name.find('\\') != std::string::npos)
        std::abort();
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        std::abort();
    for (size_t start = 0; start <= name.size();) {
        size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            std::abort();
        start = end + 1;
    }
    // Confining again changes nothing.
    if (host::confineToFolder(name) != name)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    static const bool fallback = (std::filesystem::create_directories(fuzz::folder() + "/Fallback"),
                                  forge::saveFile(fuzz::folder() + "/Fallback/Only.lvl", {1}), true);
    (void)fallback;
    if (size == 0)
        return 0;
    // The first byte chooses whether a fallback folder is set.
    std::strcpy(FallbackDataFolder, data[0] & 1 ? "Fallback/" : "");
    std::string name(fuzz::text(data + 1, size - 1));
    if (std::optional<std::string> confined = host::confineToFolder(name))
        checkConfined(*confined);

    char buffer[FILE_NAME_MAX + 1] = {};
    char path[FILE_NAME_MAX + 1] = {};
    std::memcpy(buffer, name.data(), std::min(name.size(), sizeof buffer - 1));
    i32 found = FindDataFile(buffer, path);
    if (found == DATA_FILE_FOUND) {
        checkConfined(buffer);
        if (!fileExists(buffer))
            std::abort();
    } else if (found == DATA_FILE_IN_FALLBACK) {
        if (std::strncmp(buffer, "Fallback/", 9) != 0 || std::strcmp(buffer, path) != 0)
            std::abort();
        checkConfined(buffer);
    } else if (found != DATA_FILE_MISSING) {
        std::abort();
    }
    FallbackDataFolder[0] = '\0';
    return 0;
}
