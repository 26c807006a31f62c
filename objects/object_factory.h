// The 41 object classes by AI code: their AI names and per-tick functions,
// which the base-object loader turns AI names into codes by, and the
// factory that builds class k - 1 for AI code k in an object slot.
#pragma once

#include "gameplay/game_object.h"

// The classes that keep their whole behaviour in DoState: the object of the
// slot runs its DoState. The two do the same; the names choose which.
void AIVirtualDoState(i32 index);
void AIVirtualThink(i32 index);

// Fills the AI-name table with the 41 names in AI-code order, from
// "AIFloating" (code 1) to "AIAnvil" (code 41).
void RegisterAIFunctions();

// Clears the slot and builds class `classIndex` (0 to 40) in it; null for
// any other index.
GameObject* ConstructGameObject(i32 classIndex, void* storage);
