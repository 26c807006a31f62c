// The instrument bank loader ("AI  " files) on any bytes: the first byte is
// the instrument number asked for, the rest the bank. Whatever loads holds
// samples whose loops lie inside their data.
#include "platform/music_format.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    AudMemStream stream = {{'M', 'E', 'M', 'O'}, 20, static_cast<u32>(size - 1), 0, data + 1};
    AudMemorySource source(stream);
    static AudModule module;
    audInitModule(module);
    audLoadInstrumentAI(module, data[0], source);
    for (const AudInstrument* instrument : module.instruments) {
        if (!instrument)
            continue;
        for (u32 i = 0; i < instrument->sampleCount; ++i) {
            const AudSample& s = instrument->samples[i];
            if (s.loopStart > s.loopEnd || s.loopEnd > s.length || (s.length && !s.data))
                std::abort();
        }
    }
    audClearModule(module);
    return 0;
}
