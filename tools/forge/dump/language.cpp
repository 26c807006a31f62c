// forge dump of language string files (".Q7S"), read by the game's own check.
#include "engine/ascii_case.h"
#include "engine/language.h"
#include "tools/forge/registry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A path that can't be opened yields an empty byte string, which goes on to ReadLanguageFile with
// size 0. The reader gets the bare file name without its folder, and an empty error string from it
// means success. That check comes before the first write to json, so a failed read leaves no
// half-written object.
int dumpLanguage(const std::string& path, forge::JsonWriter& json)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = std::filesystem::path(path).filename().string();
    LanguageFile file;
    std::string error = ReadLanguageFile(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), name.c_str(), file);
    if (!error.empty()) {
        std::fprintf(stderr, "forge: %s\n", error.c_str());
        return 1;
    }
    json.beginObject().field("format", "language-strings").field("count", LanguageStringCount);
    json.key("strings").beginArray();
    // Each offset indexes into file.text, and value() takes the characters from there up to the
    // next zero byte.
    for (u32 offset : file.offsets)
        json.value(file.text.data() + offset);
    json.endArray().endObject();
    return 0;
}

const forge::RegisterDumper language({
    "language-strings",
    [](const std::string& path, const std::string&) {
        std::string extension = std::filesystem::path(path).extension().string();
        return equalsIgnoringCase(extension, ".q7s");
    },
    dumpLanguage,
});

}  // namespace
