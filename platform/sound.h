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

extern u8 sndOutputOpen;

void sndInit();
bool sndStartOutput();
void sndStopOutput();
void sndApplyVolumes();
void sndUpdate();
// The "Sound & Music Properties" dialog.
void sndShowProperties();

// Audio-kit operations used at shut-down.
void audStopMusic();
void audCloseOutput();
void audFreeModule();
void audShutdown();
