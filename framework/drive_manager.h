// The framework's file search list: the folders in which its resource files
// are looked for, in the order they were added.
#pragma once

#include <string>
#include <vector>

class KGDriveManager {
public:
    // Adds a folder, with a trailing backslash; one already in the list
    // (compared without regard to letter case) is not added again.
    static void AddSearchPath(const char* folder);
    static const std::vector<std::string>& SearchPaths();
};
