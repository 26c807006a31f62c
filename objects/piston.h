// Crushing pistons, which rest on the head of a player under them.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

// A piston that crushes down and up, resting on the head of a player under it.
class CPiston : public GameObject {
public:
    const char* GetClassName() const override { return "CPiston"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void Move(i32 index);
    void CheckPlayer(Tplayer& player, i32 index);

    i32 m_maxExt = 0;  // px
    i32 m_step = 1;    // px per tick
    i32 m_rest = 0;    // px it rests on the player's head by
    i32 m_ext = 0;     // px
    i32 m_minExt = 0;
    i32 m_dir = -1;  // -1 extending, 1 retracting
    u8 m_hit = 0;
    i32 m_sideInset = 3;  // px
    i32 m_pushGap = 3;    // px
};

void AIPiston(i32 index);
