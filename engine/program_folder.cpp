/*
 * Changes the process-wide current folder through the non-throwing filesystem call, so failure
 * comes back as 0.
 */
#include "engine/program_folder.h"

#include "host/paths.h"

#include <filesystem>
#include <system_error>

i32 SetProgramDirectory()
{
    std::filesystem::path folder = host::programFolder();
    if (!folder.is_absolute())
        return 0;
    std::error_code error;
    std::filesystem::current_path(folder, error);
    return error ? 0 : 1;
}
