// What the object classes give the rest of the game: the services through
// which it builds objects and asks for enemies, platforms, pickups, switches,
// dances, anvils, trains and remote players, and the train tracks that the
// engine's loaders build and the game loop runs.
#pragma once

#include "engine/loader_hooks.h"
#include "gameplay/game_object.h"

ObjectServices ObjectClassServices();
TrainTrackHooks TrainTrackServices();
