// Seeds for fuzz_save_slot: one- and two-player saves of the sample level's
// snapshot as the game writes them, with their index as it is after the save
// and as it is while the save is under way.
#include "engine/file_object.h"
#include "gameplay/game_state.h"
#include "gameplay/level_snapshot.h"
#include "tests/fuzz/fuzz_objects.h"
#include <fstream>
#include <sstream>
#include <zlib.h>

namespace {

// The input form: u32 index length, the index text, the slot file.
void put(const std::string& path, const std::string& index, const std::string& slot)
{
    std::ofstream out(path, std::ios::binary);
    u32 size = static_cast<u32>(index.size());
    out.write(reinterpret_cast<const char*>(&size), 4);
    out << index << slot;
}

std::string readAll(const std::string& path)
{
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fuzz::startObjects();
    const std::string folder = argv[1];
    const std::string user = fuzz::folder() + "/data/mirthwick";
    fuzz::createOfClass(1);
    std::strcpy(CurrentLevelName, "Sample.lvl");
    for (i32 players : {1, 2}) {
        NumLocalPlayers = players;
        CurrentPlayer = players;
        StoreLevelSnapshot();
        GetSaveLoadManager()->SaveGame(1, "Seed game");
        const std::string index = readAll(user + "/savegame.log");
        const std::string slot = readAll(user + "/savegame.1");
        put(folder + "/players" + std::to_string(players), index, slot);
        // A save under way, whose slot was written (the checksum matches) or not.
        for (bool written : {true, false}) {
            DataStore pending(".", "");
            pending.ParseText(index);
            const u32 check = static_cast<u32>(crc32(0, reinterpret_cast<const Bytef*>(slot.data()), static_cast<uInt>(slot.size())));
            pending.Set("saving", "Slot", DataValue::FromInt(1));
            pending.Set("saving", "Level", DataValue::FromString("Other.lvl"));
            pending.Set("saving", "Game", DataValue::FromString("Under way"));
            pending.Set("saving", "Check", DataValue::FromInt(static_cast<i32>(written ? check : check + 1)));
            put(folder + "/saving" + std::to_string(players) + (written ? "_written" : "_not_written"), pending.TextForm(), slot);
        }
    }
    return 0;
}
