// Another seated player of a network session, shown in the level.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

MW_OBJECT_CLASS(CRemotePlayer, GameObject);

void AIRemotePlayer(i32 index);
