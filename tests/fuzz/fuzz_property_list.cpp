// Fuzzes the property-block reader and the in-place attach, then looks up
// every key and reads every blob.
#include "engine/byte_stream.h"
#include "engine/property_list.h"
#include "tests/fuzz/fuzz_folder.h"

#include <vector>

namespace {

void readAll(const PropertyList& list)
{
    for (u16 i = 0; i < list.Count(); ++i) {
        const PropertyEntry* entry = list.Find(list.Entries()[i].key());
        PropertyBlob blob = list.Blob(entry);
        for (u32 b = 0; b < blob.size; ++b)
            fuzz::sink = fuzz::sink + blob.data[b];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryReader in(data, size);
    PropertyList read;
    if (read.Read(in)) {
        readAll(read);
        MemoryWriter out;
        read.Write(out);
    }
    read.Free();
    std::vector<u8> copy(data, data + size);
    PropertyList attached;
    if (attached.Attach(copy.data(), copy.size()))
        readAll(attached);
    return 0;
}
