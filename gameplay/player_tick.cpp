// Placeholder until the player's control and state machine land: the player
// stands still and draws nothing.
#include "gameplay/player_tick.h"

void ControlPlayer(i32, u8*) {}
void UpdatePlayer(i32) {}
void DrawPlayer(i32) {}
