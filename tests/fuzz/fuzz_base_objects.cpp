// Fuzzes the base-object loader (with the sample library beside it) and
// reads every property of every object it registers.
#include "engine/base_object.h"
#include "engine/level_data.h"
#include "tests/fuzz/fuzz_folder.h"

// Puts each input on disk as Fuzz.bres, because LoadBaseObjects is given a name and not bytes.
// After a successful load the objects are looked up in BaseObjectFiles under that same name, and
// their property blobs and animation frame counts are summed into fuzz::sink.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput("Fuzz.bres", data, size);
    if (LoadBaseObjects("Fuzz")) {
        const NameList* objects = BaseObjectFiles.Find("Fuzz");
        for (u32 i = 0; i < objects->count; ++i) {
            const auto* base = static_cast<const BaseObject*>(objects->entries[i].value);
            for (u16 k = 0; k < base->properties.Count(); ++k) {
                // Looking the entry up by its own key, though the index is at hand, runs Find on
                // the loaded table too.
                const PropertyEntry* entry = base->properties.Find(base->properties.Entries()[k].key());
                PropertyBlob blob = base->properties.Blob(entry);
                for (u32 b = 0; b < blob.size; ++b)
                    fuzz::sink = fuzz::sink + blob.data[b];
            }
            for (u32 k = 0; k < base->animationCount; ++k)
                fuzz::sink = fuzz::sink + base->animations[k].animation->frameCount;
        }
    }
    // Reached after a failed load as well.
    UnloadLevel();
    return 0;
}
