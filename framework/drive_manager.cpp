#include "framework/drive_manager.h"

#include <algorithm>
#include <cctype>

namespace {

std::vector<std::string>& searchPaths()
{
    static std::vector<std::string> paths;
    return paths;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

void KGDriveManager::AddSearchPath(const char* folder)
{
    std::string path = folder ? folder : "";
    if (path.empty() || path.back() != '\\')
        path += '\\';
    auto& paths = searchPaths();
    if (std::none_of(paths.begin(), paths.end(), [&](const std::string& p) { return sameIgnoringCase(p, path); }))
        paths.push_back(path);
}

const std::vector<std::string>& KGDriveManager::SearchPaths() { return searchPaths(); }
