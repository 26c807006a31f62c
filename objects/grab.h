// Grab traps, jaws that snap at the player who lingers by them.
#pragma once

#include "objects/running_object.h"

class Tplayer;

// Jaws that snap after the player has stood in their zone for a while.
class CGrab : public RunningObject {
public:
    const char* GetClassName() const override { return "CGrab"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;

    void Init() override;
    void Run(i32 index) override { Update(index); }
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

protected:
    // Ended: the shared expire step.
    void OtherState(i32 index) override;
};

void AIGrab(i32 index);
