// The tile cache of the hardware path.
#pragma once

// Releases the cache's surfaces and memory when it is active.
void ReleaseTileCache();
