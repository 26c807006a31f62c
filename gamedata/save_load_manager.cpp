#include "gamedata/save_load_manager.h"

#include "engine/ascii_case.h"
#include "gamedata/global_data.h"
#include "gamedata/stored_file.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <zlib.h>

namespace {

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

// The level of the game in a slot file, from the snapshot of the player
// whose turn it was, and the check of the file's bytes; "" when the file
// holds no whole saved game.
std::string levelInSlot(i32 slot, u32& check)
{
    DataStore slotStore(".", SlotFileName(slot));
    std::string bytes;
    if (!readWholeFile(slotStore.Path(), bytes) || bytes.empty())
        return {};
    MemFile form(bytes.data(), bytes.size());
    i32 numPlayers = 1, currentPlayer = 1;
    if (!slotStore.ReadBinary(form) || !readSlot(slotStore, numPlayers, currentPlayer))
        return {};
    const DataBlob& blob = slotStore.Get("app", numbered("Player%dData", currentPlayer), DataValue()).AsBlob();
    DataStore snapshot(".", "");
    MemFile file(blob.data, static_cast<size_t>(blob.size));
    snapshot.ReadBinary(file);
    const DataValue none;
    const DataValue& level = snapshot.Get("game", "levelName", none);
    check = checksum(bytes);
    return level.Type() == DataType::String ? level.AsString() : std::string();
}

// The name a game found again gets: its level's name without folder and
// extension, as long as a name the player types.
std::string nameFromLevel(std::string level)
{
    if (size_t slash = level.find_last_of("\\/"); slash != std::string::npos)
        level.erase(0, slash + 1);
    if (size_t dot = level.rfind('.'); dot != std::string::npos && dot > 0)
        level.erase(dot);
    return level.substr(0, kSlotNameMax);
}

// The slot of an index key "Level%d", "Game%d" or "Check%d", or 0 for
// another key.
i32 slotOfKey(std::string_view key)
{
    for (std::string_view prefix : {"Level", "Game", "Check"}) {
        if (key.size() <= prefix.size() || key.size() > prefix.size() + 9 ||
            !equalsIgnoringCase(key.substr(0, prefix.size()), prefix))
            continue;
        i32 slot = 0;
        for (char c : key.substr(prefix.size())) {
            if (c < '0' || c > '9')
                return 0;
            slot = slot * 10 + (c - '0');
        }
        return slot;
    }
    return 0;
}

bool isCheckKey(std::string_view key) { return key.size() > 5 && equalsIgnoringCase(key.substr(0, 5), "Check"); }

// Whether an entry is one that the index holds: in "app", "lastSavedSlot"
// and the slots' checks as numbers and their levels and names as texts;
// anything in "saving".
bool isIndexEntry(const DataSection& section, const DataEntry& entry)
{
    if (section.name == kSaving)
        return true;
    if (section.name != "app")
        return false;
    if (equalsIgnoringCase(entry.key, "lastSavedSlot"))
        return entry.value.Type() == DataType::Int;
    const DataType type = isCheckKey(entry.key) ? DataType::Int : DataType::String;
    return slotOfKey(entry.key) > 0 && entry.value.Type() == type;
}

}  // namespace

std::string SlotFileName(i32 slot) { return numbered("savegame.%d", slot); }

SaveLoadManager::SaveLoadManager() : index_(".", "savegame.log") {}
SaveLoadManager::~SaveLoadManager() = default;

i32 SaveLoadManager::StorePlayerGame() { return gameDataHooks.storePlayerGame(); }
i32 SaveLoadManager::RestorePlayerGame() { return gameDataHooks.restorePlayerGame(); }

bool SaveLoadManager::KnowsSlot(i32 slot) const
{
    i32 section, entry;
    return index_.Locate("app", numbered("Level%d", slot), section, entry) ||
           index_.Locate("app", numbered("Game%d", slot), section, entry);
}

i32 SaveLoadManager::SaveGame(i32 slot, std::string_view name)
{
    saveFailure_.clear();
    if (!indexWritable_) {
        saveFailure_ = "savegame.log could not be read or kept, and is left as it is";
        logPrintf("Save %d refused: %s", slot, saveFailure_.c_str());
        return 0;
    }
    // A slot file that the index does not know may be a game that is worth
    // keeping: it is never written over.
    std::string unused;
    if (!KnowsSlot(slot) && readStoredFile(DataStore(".", SlotFileName(slot)).Path(), unused) != StoredRead::Missing) {
        saveFailure_ = SlotFileName(slot) + " is there but is no saved game the index knows; it is left as it is";
        logPrintf("Save %d refused: %s", slot, saveFailure_.c_str());
        return 0;
    }
    i32 numPlayers = clampPlayers(*gameDataHooks.numLocalPlayers);
    DataStore slotStore(".", SlotFileName(slot));
    slotStore.Set("app", "NumLocalPlayers", DataValue::FromInt(numPlayers));
    slotStore.Set("app", "CurrentPlayer", DataValue::FromInt(*gameDataHooks.currentPlayer));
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
    index_.Set(kSaving, "Level", DataValue::FromString(gameDataHooks.levelName));
    index_.Set(kSaving, "Game", DataValue::FromString(name));
    index_.Set(kSaving, "Check", DataValue::FromInt(static_cast<i32>(checksum(form.Bytes()))));
    if (!index_.SaveText()) {
        saveFailure_ = lastStoredFileFailure();
        index_.RemoveSection(kSaving);
        return 0;
    }
    bool written = slotStore.SaveBinary();
    if (!written)
        saveFailure_ = lastStoredFileFailure();
    // Whether the slot was written is told by the file itself, also when
    // only the flush of its folder failed.
    RepairIndex();
    if (!index_.SaveText()) {
        if (written)
            saveFailure_ = lastStoredFileFailure();
        return 0;
    }
    return written ? 1 : 0;
}

void SaveLoadManager::LoadIndex()
{
    const std::string indexFile = index_.GetFile();
    index_.Clear();
    indexWritable_ = true;
    std::string bytes;
    std::string why;
    std::string problem;
    switch (readStoredFile(index_.Path(), bytes, &why)) {
    case StoredRead::Missing:
        break;
    case StoredRead::Unreadable:
        logPrintf("Warning: %s cannot be read (%s); it is left as it is, and no game can be saved in this run",
                  indexFile.c_str(), why.c_str());
        indexWritable_ = false;
        break;
    case StoredRead::Read:
        // An empty index names no game; those on the disk come back from
        // their files below.
        if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
            logPrintf("Warning: %s is empty; the index is made again from the saved games", indexFile.c_str());
            break;
        }
        index_.ParseText(bytes);
        problem = index_.TextProblem();
        if (problem.empty())
            for (const DataSection& section : index_.Sections())
                for (const DataEntry& entry : section.entries)
                    if (problem.empty() && !isIndexEntry(section, entry))
                        problem = "holds entries that no index holds";
        break;
    }
    bool changed = false;
    if (!problem.empty()) {
        if (writeStoredFile(index_.Path() + ".damaged", bytes)) {
            logPrintf("Warning: %s is damaged (%s); it is kept as %s.damaged, and the index is made again from the "
                      "saved games",
                      indexFile.c_str(), problem.c_str(), indexFile.c_str());
        } else {
            logPrintf("Warning: %s is damaged (%s) and cannot be kept; it is left as it is, and no game can be "
                      "saved in this run",
                      indexFile.c_str(), problem.c_str());
            indexWritable_ = false;
        }
        KeepIndexEntries(bytes);
        changed = true;
    }
    // A save cut short by the end of a run is finished or undone.
    changed = RepairIndex() || changed;
    changed = FindUnknownSlots(!problem.empty()) || changed;
    if (changed && indexWritable_ && !index_.SaveText())
        logPrintf("Warning: %s could not be repaired", indexFile.c_str());
}

void SaveLoadManager::KeepIndexEntries(std::string_view damaged)
{
    // The index holds one entry a line. Each line is read on its own, so
    // that damage in one (a quote lost or added, a zero byte) costs no other
    // line its entry.
    std::vector<std::pair<std::string, DataValue>> kept;
    for (size_t start = 0; start < damaged.size();) {
        size_t end = std::min(damaged.find_first_of("\r\n", start), damaged.size());
        DataStore line(".", "");
        line.ParseText("section app\r\n" + std::string(damaged.substr(start, end - start)));
        for (const DataSection& section : line.Sections())
            if (section.name == "app")
                for (const DataEntry& entry : section.entries)
                    if (isIndexEntry(section, entry))
                        kept.emplace_back(entry.key, entry.value);
        start = end + 1;
    }
    index_.Clear();
    for (const auto& [key, value] : kept) {
        const i32 slot = slotOfKey(key);
        // An entry whose game is not on the disk came from the damage.
        std::string unused;
        if (slot == 0 || readStoredFile(DataStore(".", SlotFileName(slot)).Path(), unused) == StoredRead::Read)
            index_.Set("app", key, value);
    }
}

bool SaveLoadManager::FindUnknownSlots(bool rebuilt)
{
    bool found = false;
    for (i32 slot = 1; slot <= kSaveSlots; ++slot) {
        const bool known = KnowsSlot(slot);
        std::string level = GetSlotLevel(slot);
        i32 section, entry;
        const bool named = index_.Locate("app", numbered("Game%d", slot), section, entry);
        const bool checked = index_.Locate("app", numbered("Check%d", slot), section, entry);
        if (known && !level.empty() && named && (checked || !rebuilt))
            continue;
        std::string unused;
        if (readStoredFile(DataStore(".", SlotFileName(slot)).Path(), unused) == StoredRead::Missing)
            continue;
        u32 check = 0;
        const std::string saved = levelInSlot(slot, check);
        if (saved.empty()) {
            if (!known)
                logPrintf("Warning: %s holds no saved game that can be read; it is left as it is",
                          SlotFileName(slot).c_str());
            // A damaged index may have kept a slot's level but not its name.
            if (!level.empty() && !named) {
                index_.Set("app", numbered("Game%d", slot), DataValue::FromString(nameFromLevel(level)));
                found = true;
            }
            continue;
        }
        // What the index still knows of the slot stays; the rest comes from
        // the file, its check included, so that a later change of the file
        // is found as for any saved game.
        if (level.empty()) {
            level = saved;
            index_.Set("app", numbered("Level%d", slot), DataValue::FromString(level));
            logPrintf("Saved game %d (%s) was missing from the index and is listed again", slot, level.c_str());
        }
        if (!named)
            index_.Set("app", numbered("Game%d", slot), DataValue::FromString(nameFromLevel(level)));
        if (!checked)
            index_.Set("app", numbered("Check%d", slot), DataValue::FromInt(static_cast<i32>(check)));
        found = true;
    }
    return found;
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
            index_.Set("app", numbered("Check%d", slot), DataValue::FromInt(static_cast<i32>(check)));
        } else {
            logPrintf("Saved game %d was not written; its old entry stands", slot);
        }
    }
    index_.RemoveSection(kSaving);
    return true;
}

bool SaveLoadManager::HoldsWhatWasSaved(i32 slot, const std::string& bytes) const
{
    const DataValue none;
    const DataValue& check = index_.Get("app", numbered("Check%d", slot), none);
    return check.Type() != DataType::Int || static_cast<u32>(check.AsInt()) == checksum(bytes);
}

i32 SaveLoadManager::LoadGame(i32 slot)
{
    DataStore slotStore(".", SlotFileName(slot));
    i32 numPlayers = 1, currentPlayer = 1;
    std::string bytes;
    bool whole = readWholeFile(slotStore.Path(), bytes) && !bytes.empty();
    // A slot whose bytes changed since they were saved may still read as a
    // game, but as another one: it is refused as a damaged one is.
    if (whole && !HoldsWhatWasSaved(slot, bytes)) {
        logPrintf("Warning: %s is not what was saved in it (its check differs); it is refused",
                  SlotFileName(slot).c_str());
        whole = false;
    }
    if (whole) {
        MemFile file(bytes.data(), bytes.size());
        whole = slotStore.ReadBinary(file) && readSlot(slotStore, numPlayers, currentPlayer);
    }
    if (!whole) {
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
    *gameDataHooks.numLocalPlayers = numPlayers;
    *gameDataHooks.currentPlayer = currentPlayer;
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
    manager->LoadIndex();
}

void DestroySaveLoadManager() { manager.reset(); }

SaveLoadManager* GetSaveLoadManager() { return manager.get(); }
