// The small level mechanisms and rides: floating pickups, balloons and
// their factory, bouncers, beams, pistons, grabbing traps and falling
// hazards. Their behaviour arrives later; they only have their identity.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

// A floating pickup: the player collects it only while its delay is 0.
class CFloating : public GameObject {
public:
    const char* GetClassName() const override { return "CFloating"; }

    i32 m_pickupDelay = 0;  // ticks
};

MW_OBJECT_CLASS(CNormal, GameObject);
MW_OBJECT_CLASS(CPiston, GameObject);
MW_OBJECT_CLASS(CGrab, GameObject);
MW_OBJECT_CLASS(CBalloon, GameObject);
MW_OBJECT_CLASS(CBalloonFactory, GameObject);
MW_OBJECT_CLASS(CBounce, GameObject);
MW_OBJECT_CLASS(CBeam, GameObject);
MW_OBJECT_CLASS(CFalling, GameObject);

void AIFloating(i32 index);
void AINormal(i32 index);
void AIPiston(i32 index);
void AIGrab(i32 index);
void AIBalloon(i32 index);
void AIBalloonFactory(i32 index);
void AIBounce(i32 index);
void AIBeam(i32 index);
void AIFalling(i32 index);
