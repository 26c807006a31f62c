// The player's contacts with objects and scenery, pickups and scoring.
#pragma once

#include "platform/types.h"

class GameObject;
class Tplayer;

// Once per live object per tick.
void CheckPlayerContact(i32 slot);
// The contact code: 8 hurt, 5 reactive object, 9 pickup, 0 otherwise.
i32 OnPlayerContact(i32 slot, i32 code, i32 hitMode);
// Code 32768 or 32769 for the object in the slot; anything else is ignored.
void AwardScore(i32 code, i32 slot);
// The player against the destructible scenery at the target of a move (16.16).
void CollidePlayerScenery(i32 player, i32 x, i32 y);
// The world position of reference point 0, 2 or 3 of the object's frame.
void GetObjectHotspot(GameObject* object, i32 which, i32* x, i32* y);

namespace Player {
// The one way energy is lost: nothing while the invulnerability timer runs.
void Hurt(Tplayer* player, i32 source, i16 damage);
}  // namespace Player
