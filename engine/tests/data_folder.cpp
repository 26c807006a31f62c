#include "engine/tests/data_folder.h"

#include "engine/game_hooks.h"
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

i32 (*const defaultFind)(const char*, std::string&) = FindDataFileHook;

}  // namespace

DataFolder::DataFolder()
{
    folder = dir_.path().string();
    FindDataFileHook = findInFolder;
    ClearLoadFailure();
}

DataFolder::~DataFolder()
{
    UnloadLevel();
    FindDataFileHook = defaultFind;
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
