// The floor query of the player's state and movement code.
#pragma once

// True when the floor depth under the local player differs from the depth
// just ahead in his direction of motion; false while he rides an object.
bool IsPlayerOnSlope();
