#include "objects/mechanisms.h"

void AIFloating(i32) {}
void AINormal(i32) {}
void AIPiston(i32) {}
void AIGrab(i32) {}
void AIBalloon(i32) {}
void AIBalloonFactory(i32) {}
void AIBounce(i32) {}
void AIBeam(i32) {}
void AIFalling(i32) {}
