// Writes one application message of each type, as the peers of a network
// game send them, into the given folder.
#include "multiplayer/qmplay_messages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Takes the bytes of an encoded message as they are. The length comes from the vector, so zero
// bytes inside a message are kept.
void save(const std::filesystem::path& path, const std::vector<u8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_qmplay_messages FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The braces zero the whole message, so the characters after the text have a fixed value
    // instead of whatever was in memory.
    ChatMessage chat{};
    // The size bound cuts a text that is too long and still ends it with a zero.
    std::snprintf(chat.text, sizeof chat.text, "%s", "<Ada> ready when you are");
    save(folder / "chat", EncodeMessage(chat));
    save(folder / "slot", EncodeMessage(SlotAssignment{9, 7, 2, 1}));
    // Has the same first two numbers as the message before, with -1 and 0 where that one has 2 and
    // 1.
    save(folder / "slot_cleared", EncodeMessage(SlotAssignment{9, 7, -1, 0}));
    save(folder / "colour_request", EncodeMessage(ColourRequest{1, 3}));
    save(folder / "colour_table", EncodeMessage(ColourTable{{1, 0, 1, 0, 1}, {0, 2, -1, 3}}));
    StartLevel start{};
    std::snprintf(start.levelName, sizeof start.levelName, "%s", "NKitchA");
    save(folder / "start_level", EncodeMessage(start));
    // The nine numbers all differ, so two fields swapped in the encoding would change the file.
    save(folder / "status", EncodeMessage(PlayerStatus{-1, 2, 3, 4, 5, 6, 7, 8, 9}));
    save(folder / "ready", EncodeMessage(ReadyMessage{2, 1}));
    return 0;
}
