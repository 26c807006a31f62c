#include "objects/breakables.h"

void AIBox(i32) {}
void AIDestruct(i32) {}
void AIDestructableScenery(i32) {}
void AIShard(i32) {}
