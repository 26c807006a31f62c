#include "gamedata/stored_file.h"

#include "host/paths.h"
#include "host/posix_file.h"
#include "platform/file.h"
#include "platform/log.h"

#include <cstring>

namespace {

std::string lastFailure;

}  // namespace

StoredRead readStoredFile(const std::string& path, std::string& bytes, std::string* why)
{
    bytes.clear();
    // The file layer refuses longer names, so no such file was ever written.
    if (path.empty() || strnlen(path.c_str(), FILE_NAME_MAX + 1) > FILE_NAME_MAX)
        return StoredRead::Missing;
    // A link that leads nowhere is found as an entry of its folder.
    std::string found = host::findPath(path);
    if (found.empty())
        return StoredRead::Missing;
    std::string error;
    if (host::readRegularFile(found, bytes, kStoredFileMax, &error))
        return StoredRead::Read;
    if (why)
        *why = error;
    return StoredRead::Unreadable;
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    return readStoredFile(path, bytes) == StoredRead::Read;
}

bool writeStoredFile(const std::string& path, std::string_view bytes)
{
    // The file layer refuses longer names, so such a file could not be read back.
    std::string why = "its name is too long";
    if (path.size() <= FILE_NAME_MAX && host::writeFileAtomically(path, bytes, &why))
        return true;
    logPrintf("Warning: %s could not be saved (%s)", path.c_str(), why.c_str());
    lastFailure = why;
    return false;
}

const std::string& lastStoredFileFailure()
{
    return lastFailure;
}
