// Placeholder until the level events land: no cell acts on the player and no
// path ever starts.
#include "gameplay/player_events.h"

void PlayerPath::Start(i32, i32) {}
void PlayerPath::Step() {}
void ApplyEventPushes(i32, i32&, i32&) {}
void CheckCornerEvents(i32, const PlayerBox&) {}
void OnPositionEvent(i32, u32) {}
