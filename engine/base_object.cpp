/*
 * Loads files of object templates in two stages: a whole file is first parsed into temporary
 * entries, and only then are pool records made from them and entered by name. The table of loaded
 * files is the shared state: a file name found there is not read again, and a lookup by full name
 * loads the file first and then searches that file's list. Animations are resolved during the
 * load, and an object that lacks one of them is left out while the rest of its file stays usable.
 */
#include "engine/base_object.h"

#include "engine/byte_stream.h"
#include "engine/data_names.h"
#include "engine/little_endian.h"
#include "engine/load_report.h"
#include "engine/packed_stream.h"
#include "engine/sprite_library.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/memory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One object entry as the file stores it.
struct StoredObject {
    // The property list has to be released by hand: freeAll does so when parsing fails, and
    // otherwise the list passes to the finished record.
    std::string name;
    u16 kind = 0;
    std::string ai;
    PropertyList properties;
    std::vector<std::pair<u16, std::string>> animations;
};

// A u8 length n, then n characters and their terminator.
bool readName(ByteStream& in, std::string& name)
{
    // The buffer has room for 63 characters and the terminator. A length of 5 consumes 6 more
    // bytes, and a length of 0 still consumes the terminator.
    u8 length;
    char text[kMaxStoredNameLength + 1];
    if (!in.read(&length, 1) || length > kMaxStoredNameLength || !in.read(text, length + 1u))
        return false;
    // Stops at an earlier zero byte if the stored text has one, so the name may be shorter than
    // its length byte says.
    name.assign(text, strnlen(text, length));
    return true;
}

bool readObject(ByteStream& in, StoredObject& object)
{
    u8 kind[2];
    u8 length;
    if (!readName(in, object.name) || !in.read(kind, 2))
        return false;
    object.kind = loadU16(kind);
    if (!in.read(&length, 1) || length > kMaxStoredNameLength)
        return false;
    // An empty AI name is stored as the length byte alone, with no terminator after it, so
    // readName would take one byte too many here.
    if (length) {
        char text[kMaxStoredNameLength + 1];
        if (!in.read(text, length + 1u))
            return false;
        object.ai.assign(text, strnlen(text, length));
    }
    u8 count;
    if (!object.properties.Read(in) || !in.read(&count, 1))
        return false;
    for (u32 i = 0; i < count; ++i) {
        u8 id[2];
        std::string fullName;
        if (!in.read(id, 2) || !readName(in, fullName))
            return false;
        object.animations.emplace_back(loadU16(id), std::move(fullName));
    }
    return true;
}

// Also runs over entries that were read partly or not at all, because the vector has its full size
// before the first entry is parsed.
void freeAll(std::vector<StoredObject>& objects)
{
    for (StoredObject& object : objects)
        object.properties.Free();
}

// Reads every entry before anything is registered, so that a damaged file
// leaves the tables as they were. The file is read whole, in one go, and its
// fields are taken from memory.
bool readFile(FileHandle* file, std::vector<StoredObject>& objects, const char** fault)
{
    std::vector<u8> bytes(fileSize(file));
    if (!ReadSoft(file, bytes.data(), static_cast<u32>(bytes.size()))) {
        *fault = "the file is cut short";
        return false;
    }
    MemoryReader in(bytes.data(), bytes.size());
    u8 head[15];
    if (!in.read(head, sizeof head)) {
        *fault = "the file is cut short";
        return false;
    }
    if (std::memcmp(head, "BFIL", 4) != 0) {
        *fault = "the signature is wrong";
        return false;
    }
    // Byte 6 of the 15-byte head is the number of objects, so a file holds at most 255. The
    // entries follow straight after the head.
    objects.resize(head[6]);
    for (StoredObject& object : objects) {
        if (!readObject(in, object)) {
            freeAll(objects);
            *fault = "an object entry is damaged";
            return false;
        }
    }
    return true;
}

}  // namespace

bool LoadBaseObjects(const char* name, bool* damaged)
{
    if (damaged)
        *damaged = false;
    if (BaseObjectFiles.Find(name))
        return true;
    std::string fileName = std::string(name) + ".bres";
    std::string path;
    // The name must leave room for its terminator in the record's file field. Room in the file
    // table is checked here too, before any work is done. These refusals, like a missing file,
    // leave *damaged false.
    if (std::strlen(name) >= kNameSize || BaseObjectFiles.count >= BaseObjectFileTable::kCapacity ||
        FindDataFile(fileName, path) == 0)
        return false;
    FileHandle* file = fileOpen(path.c_str());
    if (!file) {
        if (damaged)
            *damaged = true;
        return false;
    }
    std::vector<StoredObject> stored;
    const char* fault = nullptr;
    bool read = readFile(file, stored, &fault);
    // Closed before the result is looked at, so that both outcomes release the file.
    fileClose(file);
    if (!read) {
        LogLoadFailure("Base-object file %s is invalid: %s", path.c_str(), fault);
        if (damaged)
            *damaged = true;
        return false;
    }

    const u32 count = static_cast<u32>(stored.size());
    NameList* list = NameList::Create(2, count);
    BaseObjectFiles.Add(name, list);
    const u32 recordBytes = count * static_cast<u32>(sizeof(BaseObject));
    // A file without objects is still registered, and asks the pool for one byte rather than none.
    auto* records = static_cast<BaseObject*>(memPoolAlloc(2, recordBytes ? recordBytes : 1));
    logPrintf("Loading base objects from file %s", path.c_str());
    logPrintf("Mem allocated for these objects: %d", static_cast<int>(recordBytes + 8));

    for (u32 i = 0; i < count; ++i) {
        StoredObject& from = stored[i];
        BaseObject& base = records[i];
        CopyName(base.file, name);
        base.kind = from.kind;
        base.aiCode = from.ai.empty() ? 0 : static_cast<u32>(AINameTable.IndexOf(from.ai.c_str()));
        CopyName(base.aiName, from.ai.c_str());
        // From here the record answers for the list. The temporary entries are not freed after
        // this point, so a dropped object must release it through its record.
        base.properties = from.properties;
        base.animationCount = static_cast<u32>(from.animations.size());
        bool complete = true;
        if (base.animationCount) {
            base.animations = static_cast<BaseObjectAnimation*>(
                memPoolAlloc(0, base.animationCount * static_cast<u32>(sizeof(BaseObjectAnimation))));
            // Goes on after a missing animation so that each one gets its own log line.
            for (u32 k = 0; k < base.animationCount; ++k) {
                const std::string& fullName = from.animations[k].second;
                base.animations[k] = {from.animations[k].first, FindAnimation(fullName.c_str(), 0)};
                if (!base.animations[k].animation) {
                    logPrintf("Animation %s not found in base object %s.", fullName.c_str(), from.name.c_str());
                    complete = false;
                }
            }
        }
        // The records were allocated as one block, so a dropped object's slot stays in it, but no
        // name in the list leads there.
        if (complete) {
            list->AddBaseObject(from.name.c_str(), &base);
        } else {
            logPrintf("Base object %s removed from level.", from.name.c_str());
            base.properties.Free();
        }
    }
    // This is true even when objects were dropped, so a caller learns of those only by looking
    // them up.
    return true;
}

// For "walls\gate" this loads walls.bres if it is not loaded yet and then looks up gate in its
// list. The result is the shared template itself, so a change to it shows for everyone who looks
// it up.
BaseObject* FindBaseObject(const char* fullName)
{
    std::string file, item;
    if (!SplitFullName(fullName, file, item) || !LoadBaseObjects(file.c_str()))
        return nullptr;
    NameList* list = BaseObjectFiles.Find(file.c_str());
    return list ? static_cast<BaseObject*>(list->Find(item.c_str())) : nullptr;
}
