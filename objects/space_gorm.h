// The space crane: a boss that hangs high above the floor, keeps its
// distance from the player and fires shots at him that he can bat back. It
// is hurt only by its own shots sent back into it and by blows struck from
// below, inside its reach; it cannot be stomped and is not knocked back.
#pragma once

#include "objects/enemy.h"

struct Point16;

class CSpaceGorm : public CBoss {
public:
    CSpaceGorm() { m_knockBack = 0; }
    const char* GetClassName() const override { return "CSpaceGorm"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    // Inside its reach as a villain is hit; outside it the player pays.
    void OnHit(Tplayer* player) override;
    void OnJumpedOn(Tplayer* player) override;
    void Init(i32 index) override;

    // Whether the local player stands in the zone below the crane from
    // which a blow reaches it.
    bool PlayerInReach() const;

    u8 m_open = 0;  // 1 on every tick outside state 14

private:
    // Shots the player sent back that are inside the crane's frame box.
    void TakeReturnedShots();
    void Hover();
    void Attack();
    void Hit();
    // 2 pixels a tick toward x (16.16).
    void MoveToward(i32 x);
    void Fire(const Point16& point, bool aimed);
    // The player attacks from inside the reach: OnHit; true when he did.
    bool StruckFromBelow();
};
