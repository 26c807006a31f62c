// Placeholder until the player's movement is built.
#include "gameplay/movement_tuning.h"

void LoadMovementTuning() {}
