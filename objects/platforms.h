// Objects that carry the player through the air: the moving platform in its
// twelve modes, the pendulum he stands on or hangs from, and the turning
// sprite, which is only decoration (the player never stands on it).
// Circling platforms (mode 3) exist from the level's start; train cars are
// mode-9 platforms that the track manager moves.
#pragma once

#include "objects/running_object.h"

struct EventCell;
class Tplayer;

constexpr i32 kPlatformCircling = 3;
constexpr i32 kPlatformTrainCar = 9;
constexpr size_t kPlatformTagSize = 20;

class CPlatform : public GameObject {
public:
    CPlatform();
    const char* GetClassName() const override { return "CPlatform"; }
    // The set-up runs again from the properties (state 16), then the nine
    // words and the head are read.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    // One tick of the mode's motion (in offsets and the mode's words).
    void Move();
    // The position from the offsets, the animation, the sprite and the rider.
    void DrawAndCarry(i32 index);
    void CarryPlayer(Tplayer& player, i32 index);

    i32 m_mode = 0;       // property 159, 0 to 11
    i32 m_wordA = 0;      // by mode: left bound, angular speed, tilt
    i32 m_wordB = 0;      // right bound, centre offset x
    i32 m_wordC = 0;      // top bound, centre offset y, turn step, tilt rate, period
    i32 m_wordD = 0;      // bottom bound, current angle
    i32 m_wordE = 0;      // radius (mode 3), else 1 once set up
    i32 m_direction = 0;  // mode 2: 1; mode 11: 1 sinking, -1 rising, 0 at rest
    i32 m_offsetX = 0;    // whole pixels from the spawn position
    i32 m_offsetY = 0;    // 16.16 in modes 2 and 11, whole pixels in mode 3
    i32 m_riseSpeed;      // 16.16 per tick
    i32 m_sinkSpeed;
    i32 m_riseDelay = 0;  // ticks
    i32 m_returnTime = 0;
    i32 m_tiltTime = 0;
    i32 m_phase = 0;  // ticks added to the game's tick count
    char m_presenceTag[kPlatformTagSize];
    u8 m_hasPresenceTag = 0;
    char m_runTag[kPlatformTagSize];
    u8 m_hasRunTag = 0;
    u32 m_stopTick = 0;  // the tick count when the run tag last stopped it
    u8 m_active = 0;     // moving (run tag) or present (mode 0 presence tag)
};

// A swinging seat: the player stands on it (hang mode 0) or hangs from it.
class CPendulum : public GameObject {
public:
    CPendulum();
    const char* GetClassName() const override { return "CPendulum"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Swing();
    // The seat's point (16.16) at the current angle.
    void SeatPoint(i32* x, i32* y) const;
    bool StandOnSeat(Tplayer& player, bool attach);
    bool HangFromSeat(Tplayer& player, bool attach);
    // The angle byte the rotated drawer takes for the current angle.
    u8 AngleByte() const;

    i32 m_direction = 1;
    i32 m_upperLimit = 0;  // angle units
    i32 m_lowerLimit = 0;
    i32 m_speed = 1;  // angle units per tick
    i32 m_swinging = 1;
    i32 m_angle = 0;
    i32 m_seatWidth = 125;  // px
    i32 m_seatInset = 30;   // px
    u32 m_reserved = 0;
    i32 m_lastSeatX = 0;  // 16.16
    i32 m_hangMode = 1;   // 0 stand on the seat, else hang from it
    i32 m_lastHandX = 0;  // px
    i32 m_lastHandY = 0;
};

// A sprite that turns on the spot, all the way round or swinging between
// -maxAngle and +maxAngle, one angle unit (1/1024 turn) every period ticks.
class CRotating : public RunningObject {
public:
    const char* GetClassName() const override { return "CRotating"; }
    // The set-up runs again from the properties, then direction, angle and
    // the head are read.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;

    void Init() override;
    void Run(i32) override { Turn(); }
    // One tick of the turn, and the sprite queued at the current angle.
    void Turn();
    // The angle byte the rotated drawer takes for the current angle.
    u8 AngleByte() const;

    i32 m_direction = 0;  // 1 or -1
    i32 m_maxAngle = 0;   // angle units
    i32 m_angle = 0;      // angle units
    i32 m_period = 0;     // ticks per angle step
    i32 m_swing = 0;      // 1: back and forth between -maxAngle and +maxAngle

protected:
    void OtherState(i32 index) override;
};

// The angle byte of the rotated drawer for an angle in units: the low byte
// of angle x 1023 / 4, toward zero. The byte turns against the angle.
u8 RotatedAngleByte(i32 angle);

void AIPlatform(i32 index);
void AIPendulum(i32 index);
void AIRotating(i32 index);

// At level start and reset: creates the circling platform of a cell at once,
// whatever the spawn window, and marks the cell spawned.
void SpawnStartPlatform(EventCell* cell, i32 tileX, i32 tileY);
