// Grab traps, jaws that snap at the player who lingers by them.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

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

void AIGrab(i32 index);
