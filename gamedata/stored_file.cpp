#include "gamedata/stored_file.h"

#include "platform/file.h"

#include <filesystem>
#include <system_error>

namespace {

// Placeholder until host/paths.h gives the replace-by-rename helper: the
// rename sees the path as the file layer's stand-in does, backslashes as
// slashes, relative to the current folder.
std::filesystem::path hostPathPlaceholder(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes)
{
    FileHandle* file = fileOpen(path.c_str());
    if (!file)
        return false;
    fileSetSoftErrors(file);
    bytes.resize(fileSize(file));
    bool ok = fileRead(file, bytes.data(), static_cast<u32>(bytes.size()));
    fileClose(file);
    return ok;
}

bool writeStoredFile(const std::string& path, std::string_view bytes)
{
    std::string temporary = path + ".tmp";
    FileHandle* file = fileCreate(temporary.c_str());
    if (!file)
        return false;
    fileSetSoftErrors(file);
    bool failed = !fileWrite(file, bytes.data(), static_cast<u32>(bytes.size()));
    fileFlush(file);
    failed |= fileClearError(file);
    failed |= !fileClose(file);

    std::error_code error;
    if (!failed)
        std::filesystem::rename(hostPathPlaceholder(temporary), hostPathPlaceholder(path), error);
    if (failed || error) {
        std::filesystem::remove(hostPathPlaceholder(temporary), error);
        return false;
    }
    return true;
}
