// The level's particles.
#pragma once

#include "platform/types.h"

// Empties the particle table.
void ClearParticles();
// Draws the particles of a view; the sprite queue calls it after the
// playfield layer.
void DrawLayerParticles(i32 view);

// One tick of every live particle.
void UpdateParticles();
// Breaks the current frame of the object in the slot into pixel particles.
void ParticlePixelExplosion(i32 slot, i32 mode);
