// Seeds for fuzz_level_rules: a "levdata.ini" in its text form as forge
// writes it for the sample world, followed by level names of every kind. The
// first byte chooses the difficulty.
#include "gamedata/data_store.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    DataStore store(".", "levdata.ini");
    const char* prefixes[] = {"e", "m", "h", "n"};
    for (int level = 0; level < 12; ++level)
        for (const char* prefix : prefixes) {
            std::string section = std::string(prefix) + "level" + std::to_string(level);
            store.Set(section, "Posters", DataValue::FromInt(level));
            store.Set(section, "Oskars", DataValue::FromInt(level % 3));
            store.Set(section, "FilmCans", DataValue::FromInt(100 + level));
        }
    const std::string names = "\nlevels\\EBridgeA.lvl\nHIceX.LVL\nmshipz.lvl\nNSpaceB\n\\\\a\\b\\c\nediningxx.lvl.lvl\n";
    for (int difficulty = 0; difficulty < 3; ++difficulty)
        std::ofstream(std::string(argv[1]) + "/levdata" + std::to_string(difficulty), std::ios::binary)
            << static_cast<char>(difficulty) << store.TextForm() << names;
    return 0;
}
