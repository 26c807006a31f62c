// The stored record of every object class on any bytes: the first byte picks
// the class, the rest is the record that GameObject::Load reads back into a
// new object; what it kept must store again and survive a tick of play.
#include "engine/file_object.h"
#include "tests/fuzz/fuzz_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startObjectsOnce();
    if (size == 0)
        return 0;
    const i32 aiCode = data[0] % fuzz::classCount() + 1;
    const i32 slot = fuzz::createOfClass(aiCode);
    if (slot == 0)
        return 0;
    GameObject* object = ObjectAt(slot);
    MemFile record(data + 1, size - 1);
    object->Load("Object1", &record);
    MemFile stored;
    object->Save("Object1", &stored);
    UpdateObjects();
    ResetLevelObjects();
    return 0;
}
