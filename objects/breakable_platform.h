// The breakable platform: the player stands on it, and it crumbles under
// him or gives way to his smashes, leaving its goodie behind.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

constexpr size_t kDestructNameSize = 32;

class CDestruct : public GameObject {
public:
    const char* GetClassName() const override { return "CDestruct"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    bool CheckStand(Tplayer& player, i32 index);
    void Stand(i32 index);
    // Attaches or releases the player by CheckStand.
    void Carry(Tplayer& player, i32 index);

    i32 m_crumbles = 0;   // nonzero: crumbles under a standing player
    i32 m_halfWidth = 0;  // px; 0 = half the frame
    i32 m_explosionKind = 0;
    i32 m_animateOnHit = 0;
    i32 m_delay = 0;
    i32 m_crumbling = 0;
    i32 m_stepDelay = 10;
    i32 m_stepDelayReset = 10;
    i32 m_loadWord = 0;
    char m_goodieName[kDestructNameSize] = {};
    i32 m_breakSound = 0;
    i32 m_volume = 0;
};

void AIDestruct(i32 index);
