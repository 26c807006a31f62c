/*
 * Lets the engine's own loaders run on one file and turns what they loaded into JSON. A DumpFolder
 * has to exist before a loader is called: it stores the folder and the file's own name in
 * file-level strings and installs findForDump, which reads them whenever a loader asks for a data
 * file. The searches for full names walk the libraries loaded at that moment, so they belong
 * inside the DumpFolder's lifetime, which ends with an unload. Since the strings and hooks are
 * global, one DumpFolder at a time is the rule. The helpers for headers, paths and text need none
 * of this.
 */
#include "tools/forge/dump/dump_support.h"

#include "engine/level_data.h"
#include "engine/loader_hooks.h"
#include "engine/name_table.h"
#include "engine/sprite_library.h"
#include "platform/file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace forge {

namespace {

// findForDump receives only a name through the hook, so the folder reaches it through these
// strings. Each DumpFolder overwrites them, and they are not restored afterwards.
std::string folder;
std::string ownName;
std::string ownPath;

// For "data/Stem.bres", the own name gives that path itself and "Other.res" gives
// "data/Other.res". The path is filled in even when the file does not exist; the result tells
// which case it is.
i32 findForDump(const char* name, std::string& path)
{
    path = NamesMatch(name, ownName.c_str()) ? ownPath : folder + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

}  // namespace

// The member `keep_` is initialised before this body runs, so it has saved the hooks that are
// replaced here.
DumpFolder::DumpFolder(const std::string& path, const std::string& own)
{
    std::filesystem::path p(path);
    // Without the ".", a bare file name would leave the folder empty, and folder + "/" + name
    // would point to the root.
    folder = p.has_parent_path() ? p.parent_path().string() : ".";
    ownName = own;
    ownPath = path;
    loaderHooks = {.findDataFile = findForDump};
    trainTrackHooks = {};
}

// The unload runs before `keep_` is destroyed, hence with the dump's hooks still in place; the
// earlier hooks return after it.
DumpFolder::~DumpFolder()
{
    UnloadLevel();
}

std::string fileStem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

bool hasExtension(const std::string& path, const char* extension)
{
    return NamesMatch(std::filesystem::path(path).extension().string().c_str(), extension);
}

// On failure `header` is left as the caller had it.
bool readLevelHeader(const std::string& path, LevelHeader& header)
{
    std::ifstream in(path, std::ios::binary);
    u8 bytes[kLevelHeaderSize];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        return false;
    header = ParseLevelHeader(bytes);
    return true;
}

void writeLevelHeader(JsonWriter& json, const LevelHeader& header)
{
    json.key("header").beginObject();
    json.numbers("signature", header.signature, sizeof header.signature);
    json.field("title", header.title);
    json.field("version", static_cast<unsigned>(header.version));
    json.field("fileLength", header.fileLength);
    json.field("crc", header.crc);
    json.key("streams").beginArray();
    for (const auto& stream : header.streams)
        json.beginObject().field("packed", stream.packed).field("unpacked", stream.unpacked).endObject();
    json.endArray().endObject();
}

void writeProperties(JsonWriter& json, const PropertyList& list)
{
    json.beginArray();
    for (u16 i = 0; i < list.Count(); ++i) {
        const PropertyEntry& entry = list.Entries()[i];
        json.beginObject().field("key", static_cast<unsigned>(entry.key())).field("type", static_cast<unsigned>(entry.type()));
        PropertyBlob blob = list.Blob(&entry);
        if (blob.data)
            json.numbers("blob", blob.data, blob.size);
        else
            json.field("value", entry.value());
        json.endObject();
    }
    json.endArray();
}

// Finds the name by comparing pointers, library by library, and takes the first match; an
// animation that no library lists gives "".
std::string animationFullName(const Animation* animation)
{
    for (i32 i = 0; i < ResourceLibraries.count; ++i) {
        const NameList* list = ResourceLibraries.entries[i].animations;
        for (u32 k = 0; k < list->count; ++k)
            if (list->entries[k].value == animation)
                return std::string(ResourceLibraries.entries[i].name) + "\\" + list->entries[k].name;
    }
    return "";
}

std::string soundFullName(const AudSample* sample)
{
    // Without this test, a null sample would match the first entry whose value is null.
    if (!sample)
        return "";
    for (i32 i = 0; i < ResourceLibraries.count; ++i) {
        const NameList* list = ResourceLibraries.entries[i].sounds;
        for (u32 k = 0; k < list->count; ++k)
            if (list->entries[k].value == sample)
                return std::string(ResourceLibraries.entries[i].name) + "\\" + list->entries[k].name;
    }
    return "";
}

// For "  // a\nint", the search stops at 2, sees a comment, moves to the line end at 6 and returns
// 7. The line end is itself a separator, so the next pass steps over it. A comment that no line
// end closes gives npos.
size_t firstTokenAt(const std::string& text)
{
    size_t i = 0;
    for (;;) {
        i = text.find_first_not_of(" \t\n\r,", i);
        if (i == std::string::npos || text.compare(i, 2, "//") != 0)
            return i;
        i = text.find('\n', i);
        if (i == std::string::npos)
            return i;
    }
}

int reportFailure(const std::string& loader, long code, const std::string& message)
{
    std::fprintf(stderr, "forge: %s returns %ld: %s\n", loader.c_str(), code, message.c_str());
    return 1;
}

}  // namespace forge
