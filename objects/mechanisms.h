// The small level mechanisms and rides: floating pickups, balloons and the
// factories that release them, lifting beams, bouncers, grab traps,
// crushing pistons, falling hazards and plain (perhaps burning)
// decorations. Each keeps the player's carry, push and hurt fields as its
// ride or trap needs.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

constexpr size_t kBalloonNameSize = 32;
constexpr size_t kFallDirectionSize = 28;
constexpr size_t kBeamTagSize = 32;

// A floating pickup: it bobs up and down, the player collects it only while
// its delay is 0, and once taken (state 3) or expired it is gone for good.
class CFloating : public GameObject {
public:
    const char* GetClassName() const override { return "CFloating"; }
    // The set-up runs again from the properties, then the bob, the lifetime,
    // the delay and the head are read.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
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

// A decoration that animates, perhaps only for onTime of every
// onTime + offTime ticks; one whose base name holds "FIRE" burns the player.
class CNormal : public GameObject {
public:
    const char* GetClassName() const override { return "CNormal"; }
    bool Load(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Update(i32 index);

    i32 m_onTime = -1;   // ticks
    i32 m_offTime = -1;  // ticks
};

// A balloon the player hangs from by its string and steers sideways.
class CBalloon : public GameObject {
public:
    const char* GetClassName() const override { return "CBalloon"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Update(i32 index);
    void Grab(Tplayer& player, i32 index);

    i32 m_speedY = 0;     // px per tick, down when positive
    i32 m_pushStep = 0;   // px a steering player moves it per tick
    i32 m_topY = 0;       // whole px; 0 none
    i32 m_bottomY = 0;    // whole px; 0 none
    i32 m_lifetime = 0;   // ticks; 0 for ever
    i32 m_grabSize = 100; // px
    u8 m_configured = 0;  // 1: a factory gave it its values
    i32 m_lastHandX = 0;  // px
    i32 m_lastHandY = 0;
};

// Releases a balloon every interval ticks; never drawn.
class CBalloonFactory : public GameObject {
public:
    const char* GetClassName() const override { return "CBalloonFactory"; }
    bool Load(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Release();

    i32 m_interval = 1000;  // ticks
    i32 m_speedY = 3;
    i32 m_pushStep = 0;
    i32 m_topY = 0;
    i32 m_bottomY = 0;
    i32 m_lifetime = 500;
    i32 m_grabSize = 100;
    char m_balloonName[kBalloonNameSize] = {};
    // Ticks until a failed release is tried again (not stored).
    i32 m_retryWait = 0;
};

// A lifting beam: switched on, it catches a player who walks under it,
// pulls him to its centre, lifts him and lets him go.
class CBeam : public GameObject {
public:
    const char* GetClassName() const override { return "CBeam"; }
    bool Load(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    // Whether the player is caught; beside the beam's body he is pushed out.
    bool CheckPlayer(Tplayer& player, i32 index);
    void Active(i32 index);
    void Pull(i32 index);
    void Hold(i32 index);
    void Release(i32 index);

    char m_tag[kBeamTagSize] = {};
    i32 m_activeTime = 500;  // ticks
    i32 m_holdTime = 0;      // ticks
    i32 m_counter = 0;
    i32 m_halfWidth = 0;  // px; 0 until first used
    i32 m_dirX = 0;
    i32 m_dirY = 0;
    i32 m_sound1 = 0;  // level-sound index of the catch
    i32 m_volume1 = 0;
    i32 m_sound2 = 0;  // of the arrival
    i32 m_volume2 = 0;

private:
    void aim(const Tplayer& player);
};

// A bouncer that launches a falling player up or down or kicks him aside.
class CBounce : public GameObject {
public:
    const char* GetClassName() const override { return "CBounce"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Bounce(i32 index);

    i32 m_direction = 0;  // 0 up, 1 down, 2 left, 3 right, 4-7 the diagonals
    i32 m_strength = 0;   // px per tick
    i32 m_animMode = 1;   // 1 always animates, 0 only while bouncing
    i32 m_bouncing = 0;
    float m_leftInset = 0;  // 16.16 px
    float m_rightInset = 0;
};

// Jaws that snap after the player has stood in their zone for a while.
class CGrab : public GameObject {
public:
    const char* GetClassName() const override { return "CGrab"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Update(i32 index);
    void CheckPlayer(Tplayer& player, i32 index);

    i32 m_zoneLeft = -30;  // px from the position
    i32 m_zoneTop = -100;
    i32 m_zoneRight = 300;
    i32 m_zoneBottom = 50;
    i32 m_delay = 50;  // ticks
    i32 m_rearm = 0;   // ticks
    u8 m_snapping = 0;
    i32 m_damage = 2;
};

// A piston that crushes down and up, resting on the head of a player under it.
class CPiston : public GameObject {
public:
    const char* GetClassName() const override { return "CPiston"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Move(i32 index);
    void CheckPlayer(Tplayer& player, i32 index);

    i32 m_maxExt = 0;  // px
    i32 m_step = 1;    // px per tick
    i32 m_rest = 0;    // px it rests on the player's head by
    i32 m_ext = 0;     // px
    i32 m_minExt = 0;
    i32 m_dir = -1;  // -1 extending, 1 retracting
    u8 m_hit = 0;
    i32 m_sideInset = 3;  // px
    i32 m_pushGap = 3;    // px
};

// A hazard that waits (a time, or for the player to come near) and falls,
// rises or flies, hurting the player it meets, then re-arms at its start.
class CFalling : public GameObject {
public:
    const char* GetClassName() const override { return "CFalling"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init(i32 index);
    void Wait(i32 index);
    void Fall(i32 index);
    void HitPlayer(Tplayer& player, i32 index);

    i32 m_startY = 0;
    i32 m_startX = 0;
    i32 m_rangeSq = 0;  // px squared
    char m_directionText[kFallDirectionSize] = {};
    i32 m_xRangeSq = 0;
    i32 m_yRangeSq = 0;
    i32 m_minRangeSq = 0;
    i32 m_damage = 2;
    i32 m_solidOK = 0;  // nonzero: it does not break on the ground
    i32 m_hitSound = 0;
    i32 m_fallSound = 0;
    i32 m_volume = 0;
};

void AIFloating(i32 index);
void AINormal(i32 index);
void AIPiston(i32 index);
void AIGrab(i32 index);
void AIBalloon(i32 index);
void AIBalloonFactory(i32 index);
void AIBounce(i32 index);
void AIBeam(i32 index);
void AIFalling(i32 index);
