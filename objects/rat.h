// The rat: it roams the floor, stops now and then to sniff, and leaps at a
// player who comes level with it, in one of three styles. A blow or a stomp
// kills it for good; struck otherwise (state 14) it bursts and may come back.
#pragma once

#include "objects/enemy.h"

constexpr size_t kRatStyleSize = 28;

class CRat : public CEnemy {
public:
    CRat();
    const char* GetClassName() const override { return "CRat"; }
    // The set-up runs first (properties, the drop to the ground), then the head.
    bool Load(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    // Bursts, scores and goes for good: its cell does not spawn it again.
    void OnHit(Tplayer* player) override;
    void OnStomped(Tplayer* player) override { OnHit(player); }

    void Init(i32 index);
    // The ground movement: moves, stands or falls, turns at ledges and
    // walls, stops to sniff at a ledge or between turning points, and turns
    // away from other objects.
    void RatMove();

    i32 m_reach = 0;  // pixels: twice the frame width
    char m_style[kRatStyleSize] = "None";  // "None", "Eyelevel", "Above"
    i32 m_edgeMode = 1;
    i32 m_lastTouched = -1;
    i32 m_leapStep = 0;
    i32 m_restTicks = 0;
    i32 m_sniffing = 0;
    i32 m_sound = 0;  // level-sound index of its death
    i32 m_volume = 0;

private:
    void Roam(i32 index);
    void Leap(i32 index);
    void Rest();
    void Bumped(i32 index);
    void Struck(i32 index);
    void Land(i32 index);
    void StartSniffing();
    // The player's feet or position lie level with the rat.
    bool PlayerLevel() const;
};

void AIRat(i32 index);
