// Placeholder until the particles land: there are none to clear or draw.
#include "engine/particles.h"

void ClearParticles() {}
void DrawLayerParticles(i32) {}
