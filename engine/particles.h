// The level's particles.
#pragma once

// Empties the particle table.
void ClearParticles();
