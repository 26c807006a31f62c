// Placeholder until the particles land: there are none to clear.
#include "engine/particles.h"

void ClearParticles() {}
