// The sound layer over the audio kit, and the sound settings it shares with
// the settings store, the game's configuration and the front end.
#pragma once

#include "platform/types.h"

extern u8 sndEnabled;
extern u8 sndEffectsOn;
extern u8 sndMusicOn;
extern i32 sndUseDirectSound;
extern i32 sndEffectsVolume;
extern i32 sndMusicVolume;
extern u32 sndMixOptions;
extern u32 sndMixRate;

void sndInit();

// One more source for the output mix (the CD music): the audio callback calls
// mix with its interleaved 16-bit stereo buffer, the number of frames and the
// output rate, and mix adds its samples in (saturating). Setting another
// source or null takes effect under the audio lock, so once this returns the
// old source is no longer called.
using SndExtraSource = void (*)(i16* stereo, u32 frames, u32 rate, void* user);
void sndSetExtraSource(SndExtraSource mix, void* user);

// Audio-kit operations used at shut-down.
void audStopMusic();
void audCloseOutput();
void audFreeModule();
void audShutdown();
