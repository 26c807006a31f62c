// Wires the whole game into the platform: the game's application record,
// the hooks that each subsystem sets in the ones below it, and the main
// routine; what the program's entry does before the platform starts.
#pragma once

void ConnectGame();
