// Objects that carry the player through the air: the moving platform in its
// modes, the pendulum and the turning sprite. The platform's and pendulum's
// motion arrives with their own behaviour; the platform's mode is known now,
// since circling platforms (mode 3) exist from the level's start and train
// cars are mode 9. The turning sprite is only decoration: the player never
// stands on it.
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

// A sprite that turns on the spot, all the way round or swinging between
// -maxAngle and +maxAngle, one angle unit (1/1024 turn) every period ticks.
class CRotating : public GameObject {
public:
    const char* GetClassName() const override { return "CRotating"; }
    // The set-up runs again from the properties, then direction, angle and
    // the head are read.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    // One tick of the turn, and the sprite queued at the current angle.
    void Turn();
    // The angle byte the rotated drawer takes for the current angle.
    u8 AngleByte() const;

    i32 m_direction = 0;  // 1 or -1
    i32 m_maxAngle = 0;   // angle units
    i32 m_angle = 0;      // angle units
    i32 m_period = 0;     // ticks per angle step
    i32 m_swing = 0;      // 1: back and forth between -maxAngle and +maxAngle
};

void AIPlatform(i32 index);
void AIPendulum(i32 index);
void AIRotating(i32 index);

// At level start and reset: creates the circling platform of a cell at once,
// whatever the spawn window, and marks the cell spawned.
void SpawnStartPlatform(EventCell* cell, i32 tileX, i32 tileY);
