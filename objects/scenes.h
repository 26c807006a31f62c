// The player's dance, which stores his whole record while he dances and puts
// it back after, and the tile search of the scenes and the player's paths.
#pragma once

#include "platform/types.h"

class Tplayer;

// One step of the dance that a film can starts (the player's m_dancing 1);
// the animation id the player shows.
i32 PlayerDanceStep(Tplayer* player);

// The lowest live object whose position lies in tile (tileX1 - 1, tileY1 - 1);
// -1 when none.
i32 FindObjectAtTile(i32 tileX1, i32 tileY1);
