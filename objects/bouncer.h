// Bouncers, which launch or kick the player who lands in them.
#pragma once

#include "gameplay/game_object.h"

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

void AIBounce(i32 index);
