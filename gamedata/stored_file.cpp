#include "gamedata/stored_file.h"

#include "host/paths.h"
#include "platform/file.h"
#include "platform/log.h"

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
    // The file layer refuses longer names, so such a file could not be read back.
    std::string why = "its name is too long";
    if (path.size() <= FILE_NAME_MAX && host::writeFileAtomically(path, bytes, &why))
        return true;
    logPrintf("Warning: %s could not be saved (%s)", path.c_str(), why.c_str());
    return false;
}
