// Connects the engine's sprite queue and developer overlay to the local
// player and the object table.
#pragma once

void InstallSpriteQueueHooks();
