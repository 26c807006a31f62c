// Save games and level snapshots.
//
// A level snapshot is written into the current player's global data by
// StorePlayerGame and rebuilds the running level from there in
// RestorePlayerGame; checkpoints, bonus and detour levels and players taking
// turns rely on it. The snapshot touches the game's objects and the player,
// which live above this library: the gameplay sets the two hooks below.
//
// A save game is one binary-form file per slot, "savegame.N", holding every
// local player's store, and the text-form index "savegame.log" with each
// slot's level, name and the CRC-32 of its file ("Check%d"), by which a slot
// whose bytes changed is refused; a slot saved before the index kept checks
// has none and loads as it reads. While a save is written, the index also
// names it in section "saving" (slot, level, name and the slot file's
// CRC-32).
//
// A damaged index is kept as "savegame.log.damaged" and made again: the
// entries that read well stay (the names the player gave his games among
// them), and a slot file that it does not know gets its entry back, named
// after the level its game is in and with the check of its bytes. A slot
// file that the index does not know is never written over.
#pragma once

#include "engine/property_list.h"
#include "gamedata/data_store.h"
#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

struct BaseObject;

// The slots that the load and save screens offer, 1 to kSaveSlots, and the
// longest name they let the player give a game.
constexpr i32 kSaveSlots = 12;
constexpr size_t kSlotNameMax = 10;

class SaveLoadManager {
public:
    SaveLoadManager();
    virtual ~SaveLoadManager();

    // 1 when the snapshot was written (or, for a restore, when it was whole
    // and the level was rebuilt from it); 0 otherwise, the level then left
    // as it was.
    i32 StorePlayerGame();
    i32 RestorePlayerGame();
    // Writes the slot file and the index, each through a temporary file;
    // 0 when either cannot be written (the slot's old file then stays). The
    // slot and its entry in the index agree whenever the run ends.
    // A save into a slot whose file is there but unknown to the index is
    // refused, and so is every save when the index could not be read or
    // kept. SaveFailure then says why, for the player.
    i32 SaveGame(i32 slot, std::string_view name);
    const std::string& SaveFailure() const { return saveFailure_; }
    // Replaces every local player's store with the slot's and sets the
    // player count and the current player. 0, with a message and nothing
    // changed, for a slot file that is missing or damaged, or whose bytes
    // are not those that the index's check says were saved.
    i32 LoadGame(i32 slot);
    std::string GetSlotLevel(i32 slot) const;
    std::string GetSlotName(i32 slot) const;
    i32 GetLastSavedSlot() const;

    DataStore& Index() { return index_; }
    // Reads the index at start-up: a damaged one is kept and made again, a
    // save cut short is finished or undone (RepairIndex), and slot files
    // that the index does not know are listed; the index is written back
    // when any of this changed it.
    void LoadIndex();
    // Finishes or undoes a save that the index names as under way (section
    // "saving"): its entry becomes the slot's when the slot file holds what
    // was saved, else the old entry stands. True when there was one; the
    // index is then changed in memory only.
    bool RepairIndex();

private:
    bool KnowsSlot(i32 slot) const;
    // False when the index holds a check of the slot and the bytes fail it.
    bool HoldsWhatWasSaved(i32 slot, const std::string& bytes) const;
    // Keeps the entries of a damaged index (its bytes) that read well and
    // whose slot file is there.
    void KeepIndexEntries(std::string_view damaged);
    // Lists the slot files of 1 to kSaveSlots that the index does not know,
    // and completes the entries of those it knows in part, from the files;
    // a rebuilt index also gets the checks it lost. True when it changed
    // the index.
    bool FindUnknownSlots(bool rebuilt);

    DataStore index_;
    bool indexWritable_ = true;
    std::string saveFailure_;
};

void CreateSaveLoadManager();
void DestroySaveLoadManager();
// Null before CreateSaveLoadManager.
SaveLoadManager* GetSaveLoadManager();

// The slot file's name, "savegame.N".
std::string SlotFileName(i32 slot);

// The event map in a snapshot: one record for each cell with a base object,
// column after column.
//   u32 x, u32 y, u32 file length, file, u32 name length, name,
//   u32 event value, the cell's property list as PropertyList::Write stores it.
std::vector<u8> WriteEventRecords(u32& count);

// Event records read back and checked as a whole before any is applied.
class EventRecords {
public:
    EventRecords() = default;
    EventRecords(const EventRecords&) = delete;
    EventRecords& operator=(const EventRecords&) = delete;
    ~EventRecords();

    // Reads count records from the bytes; false when they are short or
    // damaged, or count is negative.
    bool Parse(const u8* bytes, u64 size, i32 count);
    // Empties the event map (values and base objects) and puts the records
    // in; a record outside the map is skipped.
    void Apply();

private:
    void Forget();

    struct Record {
        u32 x = 0, y = 0;
        BaseObject* base = nullptr;
        u32 value = 0;
        PropertyList properties;  // owned until Apply hands it to its cell
    };
    std::vector<Record> records_;
};
