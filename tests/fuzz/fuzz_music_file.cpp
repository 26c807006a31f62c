// The music loader on any song file, read through the sound layer's file
// source (the kit's file callbacks over the file layer) as a level's music
// is: a song that loads starts and is freed again.
#include "platform/audio_kit.h"
#include "platform/file.h"
#include "platform/sound.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    FileHandle* file = fuzz::openInput("Fuzz.am", data, size);
    if (sndReadMusic(file) == AUD_OK) {
        audStartMusic();
        audStopMusic();
    }
    fileClose(file);
    audFreeModule();
    return 0;
}
