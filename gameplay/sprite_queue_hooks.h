// The engine's sprite queue and developer overlay as they see the local
// player and the object table.
#pragma once

#include "engine/debug_overlay.h"
#include "engine/sprite_queue.h"

SpriteQueueHooks GameSpriteQueueHooks();
// What the developer overlay shows of the local player and the objects.
DebugOverlayState PlayerDebugState();
