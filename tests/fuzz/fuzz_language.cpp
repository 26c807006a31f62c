// The language file check on any bytes: every offset it accepts lies inside
// the text block, which ends in a zero.
#include "engine/language.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    LanguageFile file;
    if (!ReadLanguageFile(data, size, "FUZZ.Q7S", file).empty())
        return 0;
    if (file.text.empty() || file.text.back() != '\0' || file.offsets.size() != LanguageStringCount)
        std::abort();
    for (u32 offset : file.offsets)
        if (offset >= file.text.size() || offset + std::strlen(file.text.data() + offset) >= file.text.size())
            std::abort();
    return 0;
}
