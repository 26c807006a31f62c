// The local player's input of the tick turned into speeds, run, dash, jump,
// attack requests and the item choice.
#pragma once

#include "platform/types.h"

// The x and y directions of an InputBits byte 0 (signed 4-bit values).
i32 InputDirectionX(u8 byte0);
i32 InputDirectionY(u8 byte0);

// Once per tick before the move; may clear action bits of the input.
void ControlPlayer(i32 index, u8* inputBits);
