// The level rules: which world a level file belongs to, its kind (bonus,
// detour, space), its gravity and bonus time, all told from the file name,
// and how many posters, oskars and film cans each level holds, read from
// "levdata.ini". Level names look like "levels\EBridgeA.lvl": an optional
// folder, a difficulty letter, the base name, the extension.
#pragma once

#include "gamedata/data_store.h"
#include "platform/types.h"

#include <string>
#include <string_view>

constexpr i32 kWorldCount = 4;
constexpr i32 kCountedLevels = 12;  // levels 0 to 11 have counts

class LevelManager {
public:
    LevelManager();
    virtual ~LevelManager();

    // The lower-case base name: after the last backslash, without the
    // difficulty letter, cut at the first ".lvl". "" when nothing is left.
    static std::string GetBaseName(std::string_view levelName);
    // The current difficulty's letter ("e", "m", "h", "n"; none for any
    // other difficulty) followed by name.
    static std::string GetSectionPrefix(std::string_view name);
    // The world 0 to 3 of the level, or -1.
    static i32 GetWorld(std::string_view levelName);
    // The difficulty letter and the world's first base name; "END" for a
    // world outside 0 to 3.
    static std::string GetFirstLevel(i32 world);
    static bool IsBonusLevel(std::string_view levelName);
    static bool IsDetourLevel(std::string_view levelName);
    static bool IsSpaceLevel(std::string_view levelName);
    // 16.16 pixels per tick per tick.
    static i32 GetGravity(std::string_view levelName);
    // A bonus level's time limit in milliseconds by its difficulty letter;
    // 0 for other levels and in a network session.
    static i32 GetBonusTime(std::string_view levelName);

    // The level's counts from "levdata.ini"; 0 for a level outside 0 to 11
    // or without the entry.
    i32 GetPosters(i32 level) const;
    i32 GetOskars(i32 level) const;
    i32 GetFilmCans(i32 level) const;

    DataStore& Store() { return store_; }

private:
    i32 Count(i32 level, const char* key) const;

    DataStore store_;
};

// The world's name; "" for a world outside 0 to 3.
const char* GetWorldName(i32 world);
// The character whose coloured network sprites the world uses; -1 for a
// world outside 0 to 3.
i32 GetWorldCharacter(i32 world);

void CreateLevelManager();
void DestroyLevelManager();
// Null before CreateLevelManager.
LevelManager* GetLevelManager();
