// The stationary attacker: it animates in place, notices the player within
// its range, and then shoots its projectile at him (a shooter, which has
// property 80) or hurts him at close quarters. The base objects "Fish" and
// "Shark" make it a jumper that leaps out of the water and falls back; a
// few more base names change details ("CUPID" and "PIG" fire from other
// points, "GargoyleA" sees only a player below it). It cannot be stomped,
// and only one with property 87 = 1 can be destroyed by the player's attack.
#pragma once

#include "objects/enemy.h"

constexpr size_t kAttackShotNameSize = 64;
constexpr u32 kEnemyAttackRecordSize = 109;  // its own fields, before the head

// What it does, by its properties.
enum : i32 { ATTACK_CLOSE = 0, ATTACK_SHOOTER = 3, ATTACK_JUMPER = 4 };

class CEnemyAttack : public CEnemy {
public:
    const char* GetClassName() const override { return "CEnemyAttack"; }
    // The set-up runs first, then its 109 bytes (the projectile's name
    // always ends within its room) and the head; a short record is refused
    // with nothing changed.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override { Step(index); }

    bool IsProtected() override { return !m_vulnerable; }
    void OnHit(Tplayer*) override;
    void Collide(Tplayer* player, bool) override { HurtPlayer(player); }

    // Reads the properties (state 16); a jumper measures its depth and sets
    // out on its first leap.
    void Init();
    // One tick of the attacker's states.
    void Step(i32 index);
    // Watching: a vulnerable one dies at the player's attack; a shooter or
    // close attacker looks for the player every period; a jumper leaps.
    void Watch(i32 index);
    // Whether the player can be seen, by the range (squared pixels; a
    // jumper's height in pixels stands for it).
    bool PlayerInRange() const;
    // Pixels (0 to 500) from the position down to the floor under it.
    i32 Depth() const;

    i32 m_mode = ATTACK_CLOSE;
    i32 m_period = 70;  // ticks between looks; a jumper's wait at the bottom
    i32 m_range = 0;    // squared pixels; a jumper's height in pixels
    i32 m_target = -1;
    i32 m_fireFrame = 0;
    i32 m_param76 = 0;  // kept for the stored record only
    i32 m_param77 = 0;
    i32 m_hitPoints = 1;
    char m_shotName[kAttackShotNameSize] = {};
    i32 m_shotSpeed = 0;  // pixels a tick; a jumper's leap speed (16.16)
    u8 m_vulnerable = 0;
    i32 m_aim = AIM_SMART;
    i32 m_sound = 0;  // level-sound index of its smash
    i32 m_volume = 0;
    u8 m_shotThroughWalls = 0;

protected:
    void Attack(i32 index);
    void Jump(i32 index);
    // A player with smashes left who faces the jumper breaks it: true when
    // it is gone.
    bool Smash(i32 index);
    void Fire(i32 index);
    // A vulnerable attacker that the attacking player touches is destroyed.
    bool StruckByAttack();
};

void AIEnemyAttack(i32 index);
