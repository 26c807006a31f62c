// Points the engine's effects and sound channels at the local player's
// record, the object table, the level's water and the game's switches.
#pragma once

void InstallEffectBindings();
