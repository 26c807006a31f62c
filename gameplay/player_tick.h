// The player's share of a tick that the player module provides: control
// from the tick's input, movement and state, and queueing his sprite.
#pragma once

#include "platform/types.h"

void ControlPlayer(i32 player, u8* inputBits);
void UpdatePlayer(i32 player);
void DrawPlayer(i32 player);
