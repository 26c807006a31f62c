// The data store's binary reader on any bytes; what it keeps must write and
// read back unchanged.
#include "gamedata/data_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    DataStore store(".", "f");
    MemFile input(data, size);
    store.ReadBinary(input);

    MemFile written;
    store.WriteBinary(written);
    DataStore again(".", "f");
    MemFile reread(written.Bytes());
    if (!again.ReadBinary(reread))
        std::abort();
    MemFile rewritten;
    again.WriteBinary(rewritten);
    if (rewritten.Bytes() != written.Bytes())
        std::abort();
    return 0;
}
