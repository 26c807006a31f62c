// Breakables: boxes, destructible objects and scenery, and the shards they
// break into. Their behaviour arrives later; they only have their identity.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

MW_OBJECT_CLASS(CBox, GameObject);
MW_OBJECT_CLASS(CDestruct, GameObject);
MW_OBJECT_CLASS(CDestructableScenery, GameObject);
// Shards answer as plain objects.
class CShard : public GameObject {};

void AIBox(i32 index);
void AIDestruct(i32 index);
void AIDestructableScenery(i32 index);
void AIShard(i32 index);
