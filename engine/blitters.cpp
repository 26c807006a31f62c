// Placeholder until the drawers land: the table stays as it is.
#include "engine/blitters.h"

void SetBlitters(i32) {}
