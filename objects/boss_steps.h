// What the bosses share beyond CBoss: reading their flashing threshold,
// the gait's speed, meeting the player, and the stored records that begin with the damage.
#pragma once

#include "objects/enemy.h"

#include <initializer_list>
#include <string>

class File;

// Property 88: the health at or below which a boss flashes.
void ReadBlinkHealth(CBoss& boss);
// A boss that meets the player pushes him while he is still invulnerable
// from an earlier hurt, and hurts him otherwise.
void PushOrHurt(CEnemy& boss, Tplayer* player);
// Whether the object's frame and the local player's overlap.
bool TouchesPlayer(const GameObject& object);
// The walking gait's speed times a factor, in the object's facing.
i32 GaitTimes(const GameObject& object, i32 factor);
// One tick of the boss's animation; when it has ended the boss goes on in
// `state` with `animation`, and true is returned.
bool AtAnimationEnd(CEnemy& boss, u8 state, u16 animation);
// The local player's energy.
i32 PlayerEnergy();
// The states in which every boss does the same: it sets itself up (0),
// walks (5), dies (3) or leaves the active area (4). False, doing nothing,
// in any other state.
bool DoSharedBossState(CVillian& boss, i32 index);

// A boss's stored record: its 4-byte fields, then the head. Load refuses a
// short record before anything changes; otherwise the boss is set up again
// from its properties (Init) and then takes the stored fields and head.
bool SaveBossRecord(CBoss& boss, const std::string& recordName, File* file, std::initializer_list<i32> fields);
bool LoadBossRecord(CVillian& boss, const std::string& recordName, File* file, std::initializer_list<i32*> fields);
