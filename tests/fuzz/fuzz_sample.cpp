// The "AS  " sample loader on any bytes: what it accepts holds its data and
// the zero tail, with loop points inside the data.
#include "platform/music_format.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    AudMemStream stream = {{'M', 'E', 'M', 'O'}, 20, static_cast<u32>(size), 0, data};
    AudMemorySource source(stream);
    AudSample* s = audLoadSampleAS(source);
    if (!s)
        return 0;
    if (s->loopStart > s->loopEnd || s->loopEnd > s->length || s->volume > 32767)
        std::abort();
    if (s->length && (!s->data || s->elements < s->length + kSampleTail))
        std::abort();
    u32 width = (s->flags & SAMPLE_16BIT) ? 2 : 1;
    const u8* bytes = static_cast<const u8*>(s->data);
    for (u32 i = s->length * width; s->data && i < s->elements * width; ++i)
        if (bytes[i] != 0)
            std::abort();
    audDeleteSample(s);
    return 0;
}
