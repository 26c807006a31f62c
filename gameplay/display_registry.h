// The five display switches kept in the program's own settings section: the
// three of the Video menu (UseMmx, HardwareAcceleration, AmbientLighting) and
// the two below.
#pragma once

#include "platform/types.h"

extern u8 TexturedBackground;
extern u8 LowDetail;

// Reads all five; a stored value above 0 turns a switch on.
void LoadDisplaySwitches();
// Writes all five as 0 or 1.
void SaveDisplaySwitches();
