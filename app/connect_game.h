// Wires the whole game: fills every table of hooks through which a lower
// folder calls up into the game, lowest first, and registers the object
// classes' behaviours. The program calls it before the platform starts, and
// so do the benchmarks and forge; nothing else fills the tables.
#pragma once

void ConnectGame();
