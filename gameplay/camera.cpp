// Placeholder until the camera lands: the view does not scroll.
#include "gameplay/camera.h"

void UpdateCamera(i32) {}
