// The data store's text reader on any text; what it keeps must write and read
// back unchanged.
#include "gamedata/data_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    DataStore store(".", "f");
    store.ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written = store.TextForm();

    DataStore again(".", "f");
    again.ParseText(written);
    if (again.TextForm() != written)
        std::abort();
    return 0;
}
