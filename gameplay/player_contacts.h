// The player's contacts with objects and scenery, pickups and scoring.
#pragma once

#include "platform/types.h"

class GameObject;
class Tplayer;

// Once per live object per tick.
void CheckPlayerContact(i32 slot);
// The player touches the object in the slot: an enemy decides what follows
// itself; a harmful object hurts him unless he attacks, a pickup is taken,
// scenery reacts to his speed and a touch trigger is set going.
void OnPlayerContact(i32 slot, i32 hitMode);
// Books the points of the object in the slot, for kScoreCode or
// kScoreCode + 1; any other code is ignored.
constexpr i32 kScoreCode = 0x8000;
void AwardScore(i32 code, i32 slot);
// The player against the destructible scenery at the target of a move (16.16).
void CollidePlayerScenery(i32 player, i32 x, i32 y);
// The world position of reference point 0, 2 or 3 of the object's frame.
void GetObjectHotspot(GameObject* object, i32 which, i32* x, i32* y);

namespace Player {
// The one way energy is lost: nothing while the invulnerability timer runs.
void Hurt(Tplayer* player, i32 source, i16 damage);
}  // namespace Player
