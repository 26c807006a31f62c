// Hobrik fights inside a fixed arena of its level (380 to 1160 px across).
// It throws pencils at a player who moves, jumps to bring bricks down on
// one who does not, and charges a player below it into the arena's walls,
// where it is stunned and open to at most four blows. It gloats whenever
// the player loses energy.
#pragma once

#include "objects/enemy.h"

class CHobrik : public CBoss {
public:
    const char* GetClassName() const override { return "CHobrik"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    bool IsProtected() override;
    void Init(i32 index) override;
    void Wait(i32 index) override;
    void Walk(i32 index) override;
    // Hides the health bar, frees the slot and remembers the health.
    void Deactivate(i32 index) override;
    void Die(i32 index) override;
    // In range across by the squared range, and up or down by half its
    // frame's height.
    i32 FindPlayerInRange() override;

    i32 m_groundY = 0;
    u8 m_open = 0;          // 1 while stunned (state 36)
    i32 m_playerEnergy = 0; // the player's energy as last seen
    i32 m_chargeTargetX = 0;
    i32 m_cooldown = 0;     // ticks
    i32 m_stunTicks = 0;
    i32 m_hitCount = 0;     // blows taken in this stun

private:
    void Pencils();
    void Bricks();
    void WindUp();
    void Charge();
    void Hit();
    void Stunned();
    // Stunned at a wall of the arena for this many ticks.
    void HitWall(i32 x, i32 ticks);
    // A shot of its own, from SetsD, with its damage; null when none.
    GameObject* Throw(const char* name, i32 x, i32 y, i32 speedX, i32 speedY, bool gravity);
};
