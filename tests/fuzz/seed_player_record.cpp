// Seeds for fuzz_player_record: the stored form of a fresh and of a busy record.
#include "engine/file_object.h"
#include "gameplay/player.h"

#include <fstream>
#include <string>

namespace {

// Saves LocalPlayer as it stands at the time of the call, so what main has changed before the call
// decides what the file holds.
void put(const std::string& folder, const char* name)
{
    MemFile file;
    LocalPlayer.Save("Player", &file);
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.Bytes().data()), static_cast<std::streamsize>(file.Bytes().size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // This has to come first, because p below refers to the same global record and its changes
    // would show up in the fresh seed.
    put(argv[1], "fresh");
    Tplayer& p = LocalPlayer;
    p.m_levelIndex = 11;
    p.m_selectedItem = 9;
    p.m_startTag = CHARACTER_PIM;
    p.m_playerNumber = 2;
    p.m_subState = kSubStatePath;
    p.m_triggerSoundTicks = -1;
    p.m_viewRight = 640, p.m_viewBottom = 480;
    put(argv[1], "busy");
    return 0;
}
