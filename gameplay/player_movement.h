// The local player's move through the level, one tick at a time: speed
// limits, gravity, the collision box against the tile masks with sub-steps
// and step-ups, side, floor and ceiling flags, hanging and slopes.
#pragma once

#include "gameplay/player_events.h"
#include "platform/types.h"

class Tplayer;
struct AnimFrame;

// Frame 0 of an animation of the player's base object, or null.
const AnimFrame* PlayerAnimationFrame(const Tplayer& player, u16 animId);
// The box of frame 0 of animation 1 at a position (16.16); false when the
// player's base object has no such frame.
bool PlayerCollisionBox(const Tplayer& player, i32 x, i32 y, PlayerBox& box);

void MovePlayer(i32 index);
// The move, the dash count-down, the state machine (or the path mover), the
// animation and the timers of one tick.
void UpdatePlayer(i32 index);
