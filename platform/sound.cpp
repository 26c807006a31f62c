// Placeholder sound layer until the audio kit lands.
#include "platform/sound.h"

u8 sndEnabled = 1;
u8 sndEffectsOn = 1;
u8 sndMusicOn = 1;
i32 sndUseDirectSound = -1;
i32 sndEffectsVolume = 128;
i32 sndMusicVolume = 80;
u32 sndMixOptions = 3;
u32 sndMixRate = 22050;

void sndInit() {}
void sndSetExtraSource(SndExtraSource, void*) {}
void audStopMusic() {}
void audCloseOutput() {}
void audFreeModule() {}
void audShutdown() {}
