// The effects and the positioned sounds as they see the game: the local
// player's record, the lit objects, the ticks and the level.
#pragma once

#include "engine/effect_inputs.h"
#include "engine/sound_channels.h"

EffectsHooks GameEffectsHooks();
// The effects' view of the local player's record.
EffectsPlayerFields LocalPlayerEffectsFields();
// Positioned sounds are heard from the local player, damped under water.
SoundChannelHooks GameSoundChannelHooks();
