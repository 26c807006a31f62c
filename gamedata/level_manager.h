// The level rules: worlds, bonus and detour levels, gravity and times.
#pragma once

class LevelManager {
public:
    static bool IsBonusLevel(const char* levelName);
};
