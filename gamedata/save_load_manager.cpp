#include "gamedata/save_load_manager.h"

#include "gamedata/global_data.h"
#include "gamedata/stored_file.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <zlib.h>

namespace {

i32 noSnapshot() { return 0; }

std::unique_ptr<SaveLoadManager> manager;

// The index section that names a save while it is being written.
constexpr const char* kSaving = "saving";

u32 checksum(const std::string& bytes)
{
    return static_cast<u32>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

u32 checksum(const std::vector<u8>& bytes)
{
    return static_cast<u32>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::string numbered(const char* format, i32 n)
{
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

i32 clampPlayers(i32 n) { return std::clamp(n, 1, kMaxLocalPlayers); }

// The app entries of a slot file, checked whole: the player count and turn
// kept to 1 or 2, and a store for each player that reads back completely.
bool readSlot(DataStore& slot, i32& numPlayers, i32& currentPlayer)
{
    const DataValue none;
    const DataValue& count = slot.Get("app", "NumLocalPlayers", none);
    const DataValue& turn = slot.Get("app", "CurrentPlayer", none);
    numPlayers = count.Type() == DataType::Int ? clampPlayers(count.AsInt()) : 1;
    currentPlayer = turn.Type() == DataType::Int ? clampPlayers(turn.AsInt()) : 1;
    currentPlayer = std::min(currentPlayer, numPlayers);
    for (i32 p = 1; p <= numPlayers; ++p) {
        const DataValue& data = slot.Get("app", numbered("Player%dData", p), none);
        const DataBlob& blob = data.AsBlob();
        if (data.Type() != DataType::Blob || blob.size == 0)
            return false;
        DataStore check(".", "");
        MemFile file(blob.data, static_cast<size_t>(blob.size));
        if (!check.ReadBinary(file))
            return false;
    }
    return true;
}

}  // namespace

i32 (*StorePlayerGameHook)() = noSnapshot;
i32 (*RestorePlayerGameHook)() = noSnapshot;

std::string SlotFileName(i32 slot) { return numbered("savegame.%d", slot); }

SaveLoadManager::SaveLoadManager() : index_(".", "savegame.log") {}
SaveLoadManager::~SaveLoadManager() = default;

i32 SaveLoadManager::StorePlayerGame() { return StorePlayerGameHook(); }
i32 SaveLoadManager::RestorePlayerGame() { return RestorePlayerGameHook(); }

i32 SaveLoadManager::SaveGame(i32 slot, std::string_view name)
{
    i32 numPlayers = clampPlayers(*gameDataWords.numLocalPlayers);
    DataStore slotStore(".", SlotFileName(slot));
    slotStore.Set("app", "NumLocalPlayers", DataValue::FromInt(numPlayers));
    slotStore.Set("app", "CurrentPlayer", DataValue::FromInt(*gameDataWords.currentPlayer));
    for (i32 p = 1; p <= numPlayers; ++p) {
        GlobalDataManager* store = GetPlayerGlobalData(p);
        if (!store)
            return 0;
        MemFile file;
        store->WriteBinary(file);
        const std::vector<u8>& bytes = file.Bytes();
        slotStore.Set("app", numbered("Player%dData", p),
                      DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
    }

    // The slot and its index entry are two files, and a run may end between
    // their writes. The index names the save first, with the checksum of
    // the slot file to come; the entry is made final once the slot is
    // written, and at the next start when the run ended before that
    // (RepairIndex). The pair then agrees after an end at any moment.
    MemFile form;
    slotStore.WriteBinary(form);
    index_.Set(kSaving, "Slot", DataValue::FromInt(slot));
    index_.Set(kSaving, "Level", DataValue::FromString(gameDataWords.levelName));
    index_.Set(kSaving, "Game", DataValue::FromString(name));
    index_.Set(kSaving, "Check", DataValue::FromInt(static_cast<i32>(checksum(form.Bytes()))));
    if (!index_.SaveText()) {
        index_.RemoveSection(kSaving);
        return 0;
    }
    bool written = slotStore.SaveBinary();
    // Whether the slot was written is told by the file itself, also when
    // only the flush of its folder failed.
    RepairIndex();
    return written && index_.SaveText() ? 1 : 0;
}

bool SaveLoadManager::RepairIndex()
{
    if (!index_.FindSection(kSaving))
        return false;
    const DataValue none;
    const DataValue& slotValue = index_.Get(kSaving, "Slot", none);
    if (slotValue.Type() == DataType::Int) {
        i32 slot = slotValue.AsInt();
        std::string bytes;
        std::string path = DataStore(".", SlotFileName(slot)).Path();
        const u32 check = static_cast<u32>(index_.Get(kSaving, "Check", none).AsInt());
        if (readWholeFile(path, bytes) && checksum(bytes) == check) {
            index_.Set("app", numbered("Level%d", slot), DataValue::FromString(index_.Get(kSaving, "Level", none).AsString()));
            index_.Set("app", numbered("Game%d", slot), DataValue::FromString(index_.Get(kSaving, "Game", none).AsString()));
            index_.Set("app", "lastSavedSlot", DataValue::FromInt(slot));
        } else {
            logPrintf("Saved game %d was not written; its old entry stands", slot);
        }
    }
    index_.RemoveSection(kSaving);
    return true;
}

i32 SaveLoadManager::LoadGame(i32 slot)
{
    DataStore slotStore(".", SlotFileName(slot));
    i32 numPlayers = 1, currentPlayer = 1;
    if (!slotStore.LoadBinary(true) || !readSlot(slotStore, numPlayers, currentPlayer)) {
        winMessage("Saved game %d cannot be loaded", slot);
        return 0;
    }
    // Everything was checked: the stores are replaced only now.
    for (i32 p = 1; p <= numPlayers; ++p) {
        const DataBlob& blob = slotStore.Get("app", numbered("Player%dData", p), DataValue()).AsBlob();
        GlobalDataManager* store = GetPlayerGlobalData(p);
        if (!store)
            continue;
        store->Clear();
        MemFile file(blob.data, static_cast<size_t>(blob.size));
        store->ReadBinary(file);
    }
    *gameDataWords.numLocalPlayers = numPlayers;
    *gameDataWords.currentPlayer = currentPlayer;
    return 1;
}

std::string SaveLoadManager::GetSlotLevel(i32 slot) const
{
    return index_.Get("app", numbered("Level%d", slot), DataValue::FromString("")).AsString();
}

std::string SaveLoadManager::GetSlotName(i32 slot) const
{
    return index_.Get("app", numbered("Game%d", slot), DataValue::FromString("")).AsString();
}

i32 SaveLoadManager::GetLastSavedSlot() const
{
    return index_.Get("app", "lastSavedSlot", DataValue::FromInt(0)).AsInt();
}

void CreateSaveLoadManager()
{
    std::fputs("Starting SaveLoadManager\n", stderr);
    manager = std::make_unique<SaveLoadManager>();
    manager->Index().LoadText(true);
    // A save cut short by the end of a run is finished or undone.
    if (manager->RepairIndex() && !manager->Index().SaveText())
        logPrintf("Warning: savegame.log could not be repaired");
}

void DestroySaveLoadManager() { manager.reset(); }

SaveLoadManager* GetSaveLoadManager() { return manager.get(); }
