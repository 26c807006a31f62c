// Debris, the shots of enemies, bosses and debris, and the anvil that Pim
// throws. Debris drifts about its spawn point, carries the player, can be
// smashed or hit by the anvil, may fire, may leave a goodie and may carry a
// digit of a step-on code that resets a tagged object when completed.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

constexpr size_t kDebrisCodeSize = 8;
constexpr size_t kDebrisNameSize = 32;
constexpr size_t kDebrisTagSize = 32;

class CDebris : public GameObject {
public:
    CDebris();
    const char* GetClassName() const override { return "CDebris"; }
    // The set-up runs again from the properties (state 19), then the
    // 64-byte record and the head are read.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init(i32 index);
    void Idle(i32 index);
    // One step of breaking; false once the debris has gone.
    bool Break(i32 index);
    void Wander();
    void Fire(i32 index);
    // Whether the player stands on top; renews his carry offsets when he does.
    bool IsPlayerStanding(Tplayer& player);
    void StepOnCode(Tplayer& player);

    i32 m_breakable = 0;
    i32 m_wanderRange = 1;   // px
    i32 m_wanderPeriod = 1;  // ticks between drift steps
    i32 m_standHalfWidth = 0;
    i32 m_animate = 0;
    i32 m_particleKind = 0;
    i32 m_codeDigit = 0;
    char m_targetTag[kDebrisTagSize] = {};
    i32 m_aim = 0;  // 0 at the player, 1 up, 2 down, 3 and 4 along the facing
    i32 m_fireRange2 = 0;
    i32 m_reload = 0;
    i32 m_damage = 0;
    i32 m_reloadCount = 0;
    i32 m_shotSpeed = 0;
    u8 m_dropsGoodie = 0;
    u8 m_fires = 0;
    i32 m_reserved0 = 0;
    i32 m_breakDelay = 0;
    i32 m_targetX = 0;  // px
    i32 m_targetY = 0;
    i32 m_dirX = 0;
    i32 m_dirY = 0;
    i32 m_wanderDist = 0;
    i32 m_reserved1 = 1;
    i32 m_stepCount = 0;
    i32 m_stepX = 0;  // 16.16, the drift step of this tick
    i32 m_stepY = 0;
    char m_code[kDebrisCodeSize] = {};
    char m_spawnName[kDebrisNameSize] = {};
    i32 m_sound = 0;
    i32 m_volume = 0;
};

// A shot: it hurts the player through collision class 2 and an attacking
// player can send it back once.
class CProjectile : public GameObject {
public:
    const char* GetClassName() const override { return "CProjectile"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Fly(i32 index);

    u8 m_reflectable = 0;
    u8 m_reflected = 0;
    i32 m_damage = 0;
    u16 m_lifetime = 0;  // ticks
    u8 m_throughWalls = 0;
    i32 m_gravity = 0;  // 16.16 per tick per tick
};

class CAnvil : public GameObject {
public:
    CAnvil() { m_updatePass = 2; }
    const char* GetClassName() const override { return "CAnvil"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void WaitForThrow(i32 index);
    void Fly(i32 index);

    Tplayer* m_owner = nullptr;
    i32 m_angle = 0;  // 1024ths of a turn
    i32 m_endX = 0;
};

void AIDebris(i32 index);
void AIProjectile(i32 index);
void AIAnvil(i32 index);

// A shot of base object `name` at (x, y) (16.16) for the object in slot
// `owner`, flying toward the owner until the caller sets its speed; null,
// with a line in the log, when it cannot be made.
GameObject* CreateProjectile(const char* name, i32 owner, i32 x, i32 y);
// Pim's anvil, 64 pixels ahead of the player: the throw animation id 48, or
// 0 when none was made.
i32 CreatePimAnvil(Tplayer* player, u32 flags);
// Contact with a shot: its damage, and sending it back (both speeds
// reversed) when it may still be reflected.
i32 ProjectileDamage(const GameObject* object);
bool ReflectProjectile(GameObject* object);
