// Placeholder until the particles land: there are none to clear or draw.
#include "engine/particles.h"

void ClearParticles() {}
void DrawLayerParticles(i32) {}
void UpdateParticles() {}
void ParticlePixelExplosion(i32, i32) {}
