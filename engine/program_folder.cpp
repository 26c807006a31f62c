#include "engine/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Placeholder until host/paths.h gives the program folder: the folder that
// MIRTHWICK_HOME names, else the executable's folder.
std::filesystem::path programFolderPlaceholder()
{
    if (const char* home = std::getenv("MIRTHWICK_HOME"); home && *home)
        return home;
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

}  // namespace

i32 SetProgramDirectory()
{
    std::filesystem::path folder = programFolderPlaceholder();
    if (folder.empty())
        return 0;
    std::error_code error;
    std::filesystem::current_path(folder, error);
    return error ? 0 : 1;
}
