// The level's object table: every object but the local player lives in one
// slot and is named by its slot index. Slot 0 is never used; loops run over
// slots 1 to HighestObject - 1.
#pragma once

#include "engine/loader_hooks.h"
#include "gameplay/game_object.h"
#include "platform/types.h"

struct BaseObject;
struct EventCell;
struct PropertyEntry;
class Tplayer;

constexpr i32 kObjectCapacity = 512;

extern i32 ObjectCapacity;  // 0 while no table exists
extern u16* NetIds;         // network id of each slot
extern i32 HighestObject;   // one past the highest used slot
extern i32 FreeSlotHint;    // the slot after the one last allocated

// Level bounds from the playfield layer, set by InitLevelObjects.
extern i32 LevelLastColumn;   // tiles - 1
extern i32 LevelLastRow;
extern i32 LevelRightPixel;   // tiles * 32 - 1
extern i32 LevelBottomPixel;
extern i32 LevelRightEdge;    // 16.16
extern i32 LevelBottomEdge;
extern i32 LevelGravity;      // 16.16 per tick per tick

// The object in a slot of the table (1 to ObjectCapacity - 1).
GameObject* ObjectAt(i32 slot);

// Takes the first free slot from 1 upward and builds the class in it: null
// with *slot = -2 when every slot is in use, null with *slot = the free slot
// when the class index names no class.
GameObject* AllocGameObject(i32 classIndex, i32* slot);
// Frees the slot and clears its network id.
void DeleteGameObject(i32 slot);

void InitLevelObjects();
void ResetLevelObjects();
// x, y in 16.16 pixels; the slot, or 0 with a message box on failure.
i32 CreateObjectFromBase(i32 x, i32 y, BaseObject* base, u32 createFlags);
void UpdateObjects();
// Deletes the object and lets its event cell spawn it again.
void RemoveObject(i32 slot);

// A number from lo to hi - 1 (hi - 1 to lo when hi < lo); lo when both are equal.
i32 RandomRange(i32 hi, i32 lo);
// The live object running `ai` nearest to (x, y) with a squared pixel
// distance below maxDistSq; ties keep the lower slot; -1 when none.
i32 FindNearestObject(i32 x, i32 y, i32 maxDistSq, AIFunction ai);
// The lowest live slot whose tag (property 237) is exactly `name`; -1 when none.
i32 FindObjectByTag(const char* name);

// Shared per-tick steps of the object classes. The vanish step plays
// animation 5 once and deletes the object, which never spawns again; the
// expire step ends short-lived objects and lets the player's attack wear
// them down; the fall step moves a box under gravity.
void ObjectVanishTick(i32 slot);
void ObjectExpireTick(i32 slot);
void ObjectFallTick(i32 slot);

// The squared pixel distance that the last IsNearPlayer found, or the
// limit it was given when the object was not near.
extern i32 LastNearDistance;
// 0 when the player takes part and the object lies nearer than the square
// root of maxDistSq pixels, else -1.
i32 IsNearPlayer(i32 slot, i32 maxDistSq);

// Plays the trigger sound of an event cell under the player, when it has one.
void PlayTriggerSound(EventCell* cell, Tplayer* player);
// Loads the base objects that objects create during play with the level.
void PreloadObjectResources();

// The game's share of the engine's level load and unload: the data-file
// lookup, the level-exit state cleared before a load, preloading what
// objects create in play, removing the level's objects and releasing the
// table.
LoaderHooks ObjectTableLoaderHooks();
