// Seeds for fuzz_config: the defaults as the game writes them, a file with
// other choices, and one with fields out of range.
#include "gameplay/app_info.h"
#include "gameplay/config_file.h"
#include "gameplay/game_state.h"
#include "platform/sound.h"

#include <fstream>
#include <string>

namespace {

void put(const std::string& folder, const char* name)
{
    std::array<u8, CONFIG_FILE_SIZE> bytes = ConfigFileBytes();
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    platformHooks.appInfo = &GameAppInfo;
    SetDefaultConfig();
    put(argv[1], "defaults");
    ControlTable[0] = {2, 0, 1};
    ControlBindings[1][6][1] = 0x0D;
    ControlBindings[3][4][0] = JOY_BUTTONS | 0x7FF;
    sndMusicOn = 0;
    sndEffectsVolume = 17;
    Difficulty = DIFFICULTY_HARD;
    put(argv[1], "choices");
    ControlTable[3] = {9, 9, 9};
    ControlBindings[0][0][0] = 0x300;
    sndMusicVolume = 999;
    put(argv[1], "out_of_range");
    return 0;
}
