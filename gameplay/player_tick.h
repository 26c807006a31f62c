// The local player's share of a game tick.
#pragma once

#include "platform/types.h"

// Marks a dedicated server's minimised player, then moves the player, his
// spawn window and his view; while the level is being left the on-screen
// messages are cleared.
void TickLocalPlayer(i32 player);
