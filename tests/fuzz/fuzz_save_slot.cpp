// A whole save slot on any bytes, with an index that may name a save cut
// short: the input is a u32 length, the text of "savegame.log" of that many
// bytes, then the slot file "savegame.1". The index is repaired, and a slot
// that loads gives player counts in range and stores that write and read
// back the same.
#include "engine/file_object.h"
#include "gameplay/game_state.h"
#include "tests/fuzz/fuzz_objects.h"

#include <cstdlib>
#include <cstring>

namespace {

std::vector<u8> binaryForm(DataStore& store)
{
    MemFile file;
    store.WriteBinary(file);
    return file.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startObjectsOnce();
    static const std::string user = fuzz::folder() + "/data/mirthwick";
    static const bool made = std::filesystem::create_directories(user) || true;
    (void)made;
    u32 indexSize = 0;
    if (size >= 4)
        std::memcpy(&indexSize, data, 4);
    const size_t at = std::min<size_t>(size, 4);
    indexSize = static_cast<u32>(std::min<size_t>(indexSize, size - at));
    forge::saveFile(user + "/savegame.1", forge::Bytes(data + at + indexSize, data + size));

    SaveLoadManager& slots = *GetSaveLoadManager();
    slots.Index().Clear();
    slots.Index().ParseText(fuzz::text(data + at, indexSize));
    slots.RepairIndex();
    for (i32 slot = 0; slot <= 12; ++slot)
        fuzz::sink = fuzz::sink + static_cast<unsigned>(slots.GetSlotName(slot).size() + slots.GetSlotLevel(slot).size());

    NumLocalPlayers = CurrentPlayer = 1;
    if (slots.LoadGame(1)) {
        if (NumLocalPlayers < 1 || NumLocalPlayers > 2 || CurrentPlayer < 1 || CurrentPlayer > NumLocalPlayers)
            std::abort();
        for (i32 p = 1; p <= NumLocalPlayers; ++p) {
            DataStore& store = *GetPlayerGlobalData(p);
            std::vector<u8> form = binaryForm(store);
            DataStore again(".", "");
            MemFile file(form.data(), form.size());
            if (!again.ReadBinary(file) || binaryForm(again) != form)
                std::abort();
        }
    }
    NumLocalPlayers = CurrentPlayer = 1;
    return 0;
}
