// A whole level snapshot on any bytes: the input is the binary form of a
// player's store, restored into the running level with its object records
// and events; what came back must store again and survive a tick of play.
#include "engine/file_object.h"
#include "gameplay/level_snapshot.h"
#include "tests/fuzz/fuzz_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startObjectsOnce();
    GlobalDataManager* store = GetGlobalData();
    store->Clear();
    MemFile input(data, size);
    store->ReadBinary(input);
    if (RestoreLevelSnapshot()) {
        UpdateObjects();
        StoreLevelSnapshot();
    }
    return 0;
}
