/*
 * Answers questions about levels from two sources: a fixed table of worlds, and the counts read
 * from levdata.ini. Level names are first cut down to a lower-case base name without folder,
 * difficulty letter or extension, and the name tests work on that. Counts go the other way,
 * putting the current difficulty's letter before a section name. CreateLevelManager fills the
 * store once and logs the first sign of damage, but keeps whatever was read.
 */
#include "gamedata/level_manager.h"

#include "engine/ascii_case.h"
#include "gamedata/global_data.h"
#include "gamedata/stored_file.h"
#include "platform/log.h"

#include <array>
#include <cstdio>
#include <memory>
#include <set>

namespace {

// firstLevel is held apart from levels because it need not be the first of them: Movie Sets opens
// with "setsb".
struct World {
    const char* name;
    std::array<const char*, 7> levels;  // base names, null after the last
    const char* firstLevel;
    i32 character;
};

// A row's position is its world number. Level names must be in the form GetBaseName returns, lower
// case without letter or extension, or GetWorld cannot match them.
const World kWorlds[kWorldCount] = {
    {"Bridge", {"bridgea", "bridgeb"}, "bridgea", 0},
    {"First Class", {"dininga", "diningb", "diningx"}, "dininga", 2},
    {"Iceberg", {"icea", "iceb", "icec", "icez", "icex"}, "icea", 1},
    {"Movie Sets", {"setsa", "setsb", "setsc", "setsd", "spacea", "spaceb", "spacec"}, "setsb", 2},
};

std::unique_ptr<LevelManager> manager;

// Only a backslash counts as a folder separator; a name ending in one gives an empty view.
std::string_view afterFolder(std::string_view name)
{
    size_t slash = name.find_last_of('\\');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

LevelManager::LevelManager() : store_(".", "levdata.ini") {}
LevelManager::~LevelManager() = default;

// "EBridgeA.lvl" gives "bridgea". The first character is dropped whatever it is, so a name already
// without its letter would lose a real one. Lowering comes before the search, so ".LVL" is cut
// too.
std::string LevelManager::GetBaseName(std::string_view levelName)
{
    std::string_view file = afterFolder(levelName);
    if (file.empty())
        return "";
    std::string base = lowerAscii(file.substr(1));
    size_t extension = base.find(".lvl");
    if (extension != std::string::npos)
        base.resize(extension);
    return base;
}

// The difficulty is read afresh on each call: at 2, "level3" becomes "hlevel3". Outside 0 to 3 the
// name stays without a letter.
std::string LevelManager::GetSectionPrefix(std::string_view name)
{
    static const char kLetters[] = {'e', 'm', 'h', 'n'};
    i32 difficulty = *gameDataHooks.difficulty;
    std::string prefixed;
    if (difficulty >= 0 && difficulty < 4)
        prefixed += kLetters[difficulty];
    prefixed += name;
    return prefixed;
}

i32 LevelManager::GetWorld(std::string_view levelName)
{
    std::string base = GetBaseName(levelName);
    for (i32 world = 0; world < kWorldCount; ++world)
        for (const char* level : kWorlds[world].levels)
            if (level && base == level)
                return world;
    return -1;
}

// Any number outside the table gives "END", including the one after the last world.
std::string LevelManager::GetFirstLevel(i32 world)
{
    return world >= 0 && world < kWorldCount ? GetSectionPrefix(kWorlds[world].firstLevel) : "END";
}

bool LevelManager::IsBonusLevel(std::string_view levelName)
{
    std::string base = GetBaseName(levelName);
    return !base.empty() && base.back() == 'x';
}

// "icez" is a detour, while "shipz" is excepted despite its ending.
bool LevelManager::IsDetourLevel(std::string_view levelName)
{
    std::string base = GetBaseName(levelName);
    return !base.empty() && base.back() == 'z' && base != "shipz";
}

bool LevelManager::IsSpaceLevel(std::string_view levelName)
{
    std::string base = GetBaseName(levelName);
    return base == "spacea" || base == "spaceb" || base == "spacec";
}

i32 LevelManager::GetGravity(std::string_view levelName) { return IsSpaceLevel(levelName) ? 0x800 : 0x2000; }

// Goes by the letter in the level's own name, not by the current difficulty: "EDiningX.lvl" gives
// 90000, and a letter other than e or h gives 60000.
i32 LevelManager::GetBonusTime(std::string_view levelName)
{
    if (gameDataHooks.inNetworkSession() || !IsBonusLevel(levelName))
        return 0;
    // The difficulty letter starts the file name, after any folder.
    std::string_view file = afterFolder(levelName);
    char letter = file.empty() ? '\0' : toLowerAscii(file[0]);
    return letter == 'e' ? 90000 : letter == 'h' ? 45000 : 60000;
}

// Level 3 at difficulty 0 is looked up in section "elevel3", with zero as the default.
i32 LevelManager::Count(i32 level, const char* key) const
{
    if (level < 0 || level >= kCountedLevels)
        return 0;
    char section[16];
    std::snprintf(section, sizeof section, "level%d", level);
    return store_.Get(GetSectionPrefix(section), key, DataValue::FromInt(0)).AsInt();
}

i32 LevelManager::GetPosters(i32 level) const { return Count(level, "Posters"); }
i32 LevelManager::GetOskars(i32 level) const { return Count(level, "Oskars"); }
i32 LevelManager::GetFilmCans(i32 level) const { return Count(level, "FilmCans"); }

const char* GetWorldName(i32 world) { return world >= 0 && world < kWorldCount ? kWorlds[world].name : ""; }

i32 GetWorldCharacter(i32 world) { return world >= 0 && world < kWorldCount ? kWorlds[world].character : -1; }

namespace {

// Says in the log when the file read is empty, damaged or cut short, since
// the counts it lacks are then 0 without a word: the first fault found.
void logDamage(DataStore& store, const std::string& text)
{
    const char* file = store.GetFile();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        logPrintf("%s is empty; every level's counts are 0", file);
        return;
    }
    // Each level's section holds its three counts: a file that was cut
    // short ends inside a section, whose missing counts are then 0.
    std::set<i32> levels;
    // The levels and difficulty letters seen in the file; the last check expects a section for
    // every pairing of them.
    std::set<char> letters;
    for (const DataSection& section : store.Sections()) {
        for (const char* key : {"Posters", "Oskars", "FilmCans"}) {
            i32 sectionIndex = -1, entryIndex = -1;
            if (!store.Locate(section.name, key, sectionIndex, entryIndex)) {
                logPrintf("%s is damaged or ends early: section %s has no %s; the missing counts are 0", file,
                          section.name.c_str(), key);
                return;
            }
        }
        i32 level = -1;
        char letter = 0;
        // "hlevel3" yields h and 3. Both must be read, so sections named otherwise stay out of the
        // pairing.
        if (std::sscanf(section.name.c_str(), "%clevel%d", &letter, &level) == 2 && level >= 0 &&
            level < kCountedLevels) {
            levels.insert(level);
            letters.insert(letter);
        }
    }
    // Comes after the key check, so a section lacking a count is reported by name ahead of the
    // parser's more general message.
    if (!store.TextProblem().empty()) {
        logPrintf("%s is damaged (%s); the counts it lacks are 0", file, store.TextProblem().c_str());
        return;
    }
    // Each difficulty of the file has its section of each level: a file cut
    // between sections lacks the last ones.
    for (const char letter : letters)
        for (const i32 level : levels) {
            char section[16];
            std::snprintf(section, sizeof section, "%clevel%d", letter, level);
            // With "elevel0", "elevel1" and "hlevel0" in the file, the missing "hlevel1" is found
            // here.
            if (!store.FindSection(section)) {
                logPrintf("%s is damaged or ends early: it has no section %s; its counts are 0", file, section);
                return;
            }
        }
}

}  // namespace

void CreateLevelManager()
{
    std::fputs("Starting LevelManager\n", stderr);
    // Made before the file is read, so an unreadable file still leaves a manager, whose counts are
    // then 0.
    manager = std::make_unique<LevelManager>();
    DataStore& store = manager->Store();
    std::string text;
    if (!readWholeFile(store.Path(), text))
        return;
    store.ParseText(text);
    logDamage(store, text);
}

void DestroyLevelManager() { manager.reset(); }

// Null before CreateLevelManager and again after DestroyLevelManager.
LevelManager* GetLevelManager() { return manager.get(); }
