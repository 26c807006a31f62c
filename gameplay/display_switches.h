// The game's display switches, stored as settings and ticked in the "Video" menu.
#pragma once

#include "platform/types.h"

extern u8 UseMmx;
extern u8 HardwareAcceleration;
extern u8 AmbientLighting;
