// Objects that carry the player through the air: the moving platform in its
// modes, the pendulum and the turning sprite. Their motion arrives with
// their own behaviour; the platform's mode is known now, since circling
// platforms (mode 3) exist from the level's start and train cars are mode 9.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

struct EventCell;

constexpr i32 kPlatformCircling = 3;
constexpr i32 kPlatformTrainCar = 9;

class CPlatform : public GameObject {
public:
    const char* GetClassName() const override { return "CPlatform"; }

    i32 m_mode = 0;  // property 159, 0 to 11
};

MW_OBJECT_CLASS(CPendulum, GameObject);
MW_OBJECT_CLASS(CRotating, GameObject);

void AIPlatform(i32 index);
void AIPendulum(i32 index);
void AIRotating(i32 index);

// At level start and reset: creates the circling platform of a cell at once,
// whatever the spawn window, and marks the cell spawned.
void SpawnStartPlatform(EventCell* cell, i32 tileX, i32 tileY);
