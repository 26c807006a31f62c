/*
 * Points the loaders' file lookup at a temporary folder. The lookup function has no object to ask,
 * so the path sits in a file-level string that a newer DataFolder overwrites; keep one alive at a
 * time.
 */
#include "engine/tests/data_folder.h"

#include "engine/level_data.h"
#include "engine/load_report.h"
#include "platform/file.h"

namespace {

std::string folder;

i32 findInFolder(const char* name, std::string& path)
{
    path = folder + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

}  // namespace

DataFolder::DataFolder()
{
    folder = dir_.path().string();
    loaderHooks.findDataFile = findInFolder;
    ClearLoadFailure();
}

DataFolder::~DataFolder()
{
    // Runs before the members are destroyed, while the folder and hooks still exist.
    UnloadLevel();
}

std::string DataFolder::write(const std::string& name, const forge::Bytes& bytes) const
{
    forge::saveFile(dir_ / name, bytes);
    return path(name);
}

forge::Bytes withU32(forge::Bytes bytes, size_t at, u32 value)
{
    forge::setU32(bytes, at, value);
    return bytes;
}
