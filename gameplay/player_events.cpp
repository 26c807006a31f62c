// Placeholder until the level events land: no path ever starts.
#include "gameplay/player_events.h"

void PlayerPath::Start(i32, i32) {}
void PlayerPath::Step() {}
