// forge dump of input macro files (".Q7M"), with forge's own reader: the
// game writes macros but never reads them.
#include "engine/ascii_case.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/macro_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

int dumpMacro(const std::string& path, forge::JsonWriter& json)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    forge::MacroFile macro;
    // An empty error string means success. Nothing has been written to json at this point, so a
    // failure leaves no partial object.
    std::string error = forge::readMacroFile(bytes, macro);
    if (!error.empty()) {
        std::fprintf(stderr, "forge: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // There is one start tag per player, so their number is also the number of entries that make
    // up a tick.
    size_t players = macro.startTags.size();
    json.beginObject().field("format", "input-macro").field("version", macro.version);
    json.field("level", macro.levelName).field("difficulty", macro.difficulty).field("mode", macro.mode);
    json.numbers("startTags", macro.startTags.data(), players);
    json.field("entries", static_cast<u64>(macro.entries.size()));
    // One array per tick: each player's input word in turn.
    json.key("ticks").beginArray();
    // With 2 players and 5 entries the ticks are [e0, e1], [e2, e3], [e4]: the min keeps a last,
    // incomplete tick within the entries. The test of players is needed because a step of 0 would
    // never advance t.
    for (size_t t = 0; players && t < macro.entries.size(); t += players) {
        size_t count = std::min(players, macro.entries.size() - t);
        json.beginArray();
        for (size_t p = 0; p < count; ++p)
            json.value(static_cast<u64>(macro.entries[t + p]));
        json.endArray();
    }
    json.endArray().endObject();
    return 0;
}

const forge::RegisterDumper macroFile({
    "input-macro",
    [](const std::string& path, const std::string&) {
        return equalsIgnoringCase(std::filesystem::path(path).extension().string(), ".q7m");
    },
    dumpMacro,
});

}  // namespace
