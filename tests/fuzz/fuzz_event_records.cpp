// Fuzzes the event records of a level snapshot: a u32 record count, then the
// records. What parses is put into a small event map.
#include "engine/level_data.h"
#include "gamedata/save_load_manager.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (fuzz::start(), true);
    (void)started;
    if (size < 4)
        return 0;
    i32 count;
    std::memcpy(&count, data, 4);
    EventRecords records;
    if (!records.Parse(data + 4, size - 4, count))
        return 0;
    std::vector<EventCell> cells(8 * 8, EventCell{});
    std::vector<EventCell*> rows(8);
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = &cells[row * 8];
    EventMap = rows.data();
    EventMapWidth = EventMapHeight = 8;
    records.Apply();
    for (EventCell& cell : cells) {
        fuzz::sink = fuzz::sink + cell.value + cell.properties.Count();
        cell.properties.Free();
    }
    EventMap = nullptr;
    EventMapWidth = EventMapHeight = 0;
    return 0;
}
