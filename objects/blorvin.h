// The dinosaur boss. It walks toward the player and stops to wait whenever
// it finds itself walking away from him; it swallows a player who touches
// it, holding him hidden and unable to steer until it spits him out. It is
// hurt by blows struck in its back while it waits, and by stomps.
#pragma once

#include "objects/enemy.h"

class CBlorvin : public CBoss {
public:
    CBlorvin() { m_range = 0; }
    const char* GetClassName() const override { return "CBlorvin"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    // However it goes (beaten, left behind or cleared with the level), it
    // lets a player it holds go.
    void Remove() override;
    void DoState(i32 index) override;

    // Protected while it swallows (animations 16 and 2).
    bool IsProtected() override;
    // The touch: with no target it swallows the player.
    void Collide(Tplayer* player, bool hurtNow) override;
    // Notices the player only by touch: the range stays 0.
    void Init(i32 index) override;
    void Wait(i32 index) override;
    void Walk(i32 index) override;
    // A dying boss lets the player go at once.
    void Die(i32 index) override;

    i32 m_hitCount = 0;
    i32 m_waitTimer = 0;
    // Set while the swallowed player is held; not stored (neither is his
    // hidden state).
    bool m_holdsPlayer = false;

private:
    void Swallow();
    void ReleasePlayer();
    void Hit();
};
