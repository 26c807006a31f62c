// Falling hazards, which drop, rise or fly at the player and re-arm.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

constexpr size_t kFallDirectionSize = 28;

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

void AIFalling(i32 index);
