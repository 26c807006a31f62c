/*
 * Holds three switch values that stand until stored settings are loaded.
 */
#include "gameplay/display_switches.h"

u8 UseMmx = 1;
u8 HardwareAcceleration = 0;
u8 AmbientLighting = 1;
