// The level rules on any "levdata.ini" text and level names: the counts of
// every level read, and every rule told from a name stays in its range. The
// names are the input's lines.
#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

namespace {

// The hooks set on each input hold pointers to these, so they live outside the function; only
// difficulty changes between inputs.
i32 player = 1, players = 1, difficulty = 1;
char level[64] = "";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    if (size == 0)
        return 0;
    // The first byte gives a difficulty from 0 to 4, so 7 gives 2; the bytes after it serve both
    // as the rules text and as the level names.
    difficulty = data[0] % 5;
    gameDataHooks = {&player, &players, &difficulty, level, sizeof level, [] { return false; }};
    std::string_view text = fuzz::text(data + 1, size - 1);
    LevelManager rules;
    rules.Store().ParseText(text);
    // Runs one index past each end of the counted levels, so out-of-range lookups are exercised
    // too.
    for (i32 index = -1; index <= kCountedLevels; ++index)
        fuzz::sink = fuzz::sink + static_cast<unsigned>(rules.GetPosters(index) + rules.GetOskars(index) + rules.GetFilmCans(index));
    if (rules.GetPosters(-1) || rules.GetOskars(kCountedLevels))
        std::abort();

    // With <=, empty text or a final newline still gives an empty name: "a\n" yields "a", then ""
    // at start 2, and start 3 ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view name = text.substr(start, end - start);
        start = end + 1;
        const i32 world = LevelManager::GetWorld(name);
        const i32 gravity = LevelManager::GetGravity(name);
        if (world < -1 || world >= kWorldCount || (gravity != 8192 && gravity != 2048) || LevelManager::GetBonusTime(name) < 0)
            std::abort();
        if (LevelManager::GetBaseName(name).find('\\') != std::string::npos)
            std::abort();
        // A world of -1 passes the check above, so these lookups must take it too.
        fuzz::sink = fuzz::sink + LevelManager::IsBonusLevel(name) + LevelManager::IsDetourLevel(name) +
                     LevelManager::IsSpaceLevel(name) + static_cast<unsigned>(LevelManager::GetFirstLevel(world).size()) +
                     static_cast<unsigned>(std::string(GetWorldName(world)).size()) +
                     static_cast<unsigned>(GetWorldCharacter(world) + 1);
    }
    return 0;
}
