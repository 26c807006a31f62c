// The sea gull: it hovers where it was placed, and when the player comes
// near (property 76 is 2) it circles above him, dives, and flies back. It
// hurts only while diving, is killed only by the player's attack, and
// always comes back.
#pragma once

#include "objects/enemy.h"

class cSeaGull : public CEnemy {
public:
    const char* GetClassName() const override { return "cSeaGull"; }
    // Its properties are read again before the head, so that a gull brought
    // back from a stored game still sees the player.
    bool Load(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;
    // The player's blow: it dies on its next tick.
    void OnHit(Tplayer* player) override;

    void ReadProperties();

    i32 m_range = 0;        // squared pixels; 0 never attacks
    i32 m_circleTime = 24;  // property 83
    i32 m_angle = 0;        // on its circle round the player, 1024ths of a turn
    i32 m_angleStep = 0;
    i32 m_targetX = 0;
    i32 m_targetY = 0;
    i32 m_stepX = 0;
    i32 m_stepY = 0;
    i32 m_diveDX = 0;  // x distance to the player when the dive began

private:
    void Hover(i32 index);
    void Circle();
    void Dive();
    void Return();
    void Dying(i32 index);
};

void AISeaGull(i32 index);
