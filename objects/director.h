// The director: a boss that walks up to the player, strikes when he stands
// still and jumps at him when he comes running; it lands with a quake. It
// can be hurt only in the air, between its attacks, and gloats when its
// attack cost the player energy.
#pragma once

#include "objects/enemy.h"

class CDirector : public CBoss {
public:
    const char* GetClassName() const override { return "CDirector"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    bool IsProtected() override;
    void Init(i32 index) override;
    // The animation steps twice; a player in range is attacked.
    void Wait(i32 index) override;
    void Walk(i32 index) override;
    void Die(i32 index) override;

    i32 m_groundY = 0;         // its y after Init; it never goes below it
    i32 m_speedFactor = 3;     // property 81
    i32 m_energyAtAttack = 0;  // the player's energy when the attack began
    u8 m_open = 0;             // 1 unless the state before was 22, 36 or 32

private:
    void Jump();
    void Attack();
    void Hit();
    // Starts an attack with this animation.
    void StartAttack(u16 animation);
    // Moves, falls by gravity and stays at or above the ground.
    void MoveAndFall();
    // The touch of its strike: its frame meets the player's, or its front
    // reaches him.
    bool StrikeReaches() const;
};
