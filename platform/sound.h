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
// Passes the music and effects volumes (and their on switches) to the output.
void sndApplyVolumes();

// Audio-kit operations used at shut-down.
void audStopMusic();
void audCloseOutput();
void audFreeModule();
void audShutdown();
