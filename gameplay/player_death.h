// The death sequence and the respawn: at the level start or the last
// checkpoint, the end of the game or of a turn, and leaving a bonus level.
#pragma once

#include "platform/types.h"

class Tplayer;

// Ticks of the death sequence, from the first tick with no health.
constexpr i32 kDeathSequenceEnd = 139;

// One tick of a player without health.
void StepPlayerDeath(Tplayer& player, i32 index);
// Snapshots the running level into the current data store and keeps the
// store's whole binary form as the checkpoint blob ("player"/"checkpoint").
// The earlier checkpoint is emptied first, so that blobs never nest.
void StoreCheckpoint();
// Restores the level from the checkpoint blob of the current data store.
// The blob is read into a store of its own first, so that a damaged one
// changes nothing; false then, or when there is no checkpoint.
bool RestoreCheckpoint(Tplayer& player);
