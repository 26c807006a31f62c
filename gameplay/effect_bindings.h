// Points the engine's effects at the local player's record, the object table
// and the game's switches.
#pragma once

void InstallEffectBindings();
