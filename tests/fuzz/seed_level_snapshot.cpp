// Seeds for fuzz_level_snapshot: the snapshot of the sample level with an
// object of every class, of the level without objects, and one whose train
// section holds no train record.
#include "engine/file_object.h"
#include "gameplay/level_snapshot.h"
#include "tests/fuzz/fuzz_objects.h"

#include <fstream>

namespace {

void put(const std::string& path, bool trainsWithoutData = false)
{
    GlobalDataManager* store = GetGlobalData();
    store->Clear();
    StoreLevelSnapshot();
    if (trainsWithoutData) {
        store->RemoveSection("CTrainManager");
        store->Set("CTrainManager", "count", DataValue::FromInt(1));
    }
    MemFile form;
    store->WriteBinary(form);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(form.Bytes().data()), static_cast<std::streamsize>(form.Bytes().size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fuzz::startObjects();
    const std::string folder = argv[1];
    put(folder + "/empty");
    for (i32 aiCode = 1; aiCode <= fuzz::classCount(); ++aiCode)
        fuzz::createOfClass(aiCode);
    put(folder + "/every_class");
    put(folder + "/trains_without_data", true);
    return 0;
}
