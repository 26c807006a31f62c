// Objects of the event map are created when their tile comes within 20
// tiles of the player's spawn window, and the player's start is found among
// the map's start events.
#pragma once

#include "platform/types.h"

struct BaseObject;

constexpr i32 kSpawnReach = 20;  // tiles on each side of the window centre

// The centre of a player's spawn window, in tiles.
struct SpawnWindow {
    i32 tileX = 0;
    i32 tileY = 0;
};

// Creates the object of one event when it is due: a cell in the lookup range
// with a base object of kind 99 or more, an AI code and the spawned bit clear.
void SpawnEventObject(i32 tileX, i32 tileY);
// Spawns the 41 x 41 tiles around a position (16.16) and centres the window there.
void SpawnAroundPosition(i32 x, i32 y, SpawnWindow& window);
// Moves the window a tile at a time towards the position's tile, spawning
// the column or row that each step brings in.
void UpdateSpawnWindow(i32 x, i32 y, SpawnWindow& window);

// Spawns the events around the local player and starts his level counters.
void SpawnAroundPlayer();

struct PlayerStart {
    i32 x = 0xA00000;   // 16.16: 160 pixels
    i32 y = -0x200000;  // -32 pixels
    u32 tag = 0;        // 200, 201 or 202; 0 when none was found
    BaseObject* base = nullptr;
};
// The start tag number choice (modulo their count) in row-major order; the
// default start, with a warning in the log, when the map has none.
PlayerStart FindPlayerStart(i32 choice);
// A start event 29, 30 or 31 picked with the random table, with a sub-pixel
// offset; an internal error when the map has none.
PlayerStart PickStartPosition(i32 seed);
// Gives the player the base object of a start tag: 200 Tobbo, 201 Lummo (the
// space variant while he already is it), 202 Pim, no base object for any
// other tag; the character becomes the tag and the idle count restarts.
void SetPlayerCharacter(i32 player, i32 tag);

// The local player's spawn window: level start and respawn spawn all around
// him and start his counters of the level; each tick the window follows him.
void SpawnAroundPlayer();
void UpdateSpawnWindow(i32 player);
