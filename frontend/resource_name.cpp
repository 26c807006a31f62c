/*
 * Splits a resource id in place at its first colon and adds an extension chosen by the type
 * letter. ResourcePackageOf does this on a copy, leaving its argument whole.
 */
#include "frontend/resource_name.h"

#include "framework/drive_manager.h"

#include <cstring>

bool ResolveResourceName(char* id, char* objectName)
{
    objectName[0] = '\0';
    const size_t length = strnlen(id, KGDRIVE_NAME_BUFFER);
    // strnlen returns the full buffer size when it finds no terminator.
    if (length == KGDRIVE_NAME_BUFFER)
        return false;
    char* colon = static_cast<char*>(std::memchr(id, ':', length));
    if (!colon)
        return false;
    *colon = '\0';
    // Whatever follows the colon fits, as the whole id did.
    std::memcpy(objectName, colon + 1, length - static_cast<size_t>(colon - id));
    if (!objectName[0])
        return false;
    const char letter = objectName[0];
    const char* extension = "";
    if (letter == 'A' || letter == 'a')
        extension = ".a";
    else if (letter == 'I' || letter == 'i' || letter == 'W' || letter == 'w')
        extension = ".res";
    // The result can be longer than the id was: "x:I" has 3 characters, "x.res" has 5.
    if (std::strlen(id) + std::strlen(extension) >= KGDRIVE_NAME_BUFFER)
        return false;
    std::strcat(id, extension);
    return true;
}

std::string ResourcePackageOf(const std::string& id)
{
    char package[KGDRIVE_NAME_BUFFER] = {}, entry[KGDRIVE_NAME_BUFFER] = {};
    if (id.size() >= sizeof package)
        return id;
    std::memcpy(package, id.c_str(), id.size());
    // A failed split may already have cut the copy, so the id itself is returned.
    return ResolveResourceName(package, entry) ? package : id;
}
