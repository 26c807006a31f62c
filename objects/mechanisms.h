// The small level mechanisms and rides: floating pickups, balloons and
// their factory, bouncers, beams, pistons, grabbing traps and falling
// hazards. The floating pickup behaves; the others only have their identity
// so far.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

// A floating pickup: it bobs up and down, the player collects it only while
// its delay is 0, and once taken (state 3) or expired it is gone for good.
class CFloating : public GameObject {
public:
    const char* GetClassName() const override { return "CFloating"; }
    void DoState(i32 index) override;

    i32 m_pickupDelay = 0;  // ticks
    i32 m_bobUp = 0;        // 1 while the bob climbs
    i32 m_amplitude = 0;    // px
    i32 m_period = 0;       // ticks between bob steps
    i32 m_bobOffset = 0;    // px
    i32 m_lifetime = -1;    // ticks; -1 for ever
    i32 m_sound = 0;        // index into LevelSounds, played when it goes; 0 none
    i32 m_volume = 0;

private:
    void Init();
    void Float(i32 index);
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
