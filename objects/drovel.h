// The two guises of one boss. CMadDrovel walks up to the player, winds up
// and charges, backs off after a blow lands and is open to hits only
// between its attacks; it keeps its distance while the player holds an
// anvil and faces it. CParkaDrovel walks its beat and throws its
// projectile at a player in range; it shows no health bar.
#pragma once

#include "objects/enemy.h"

class CMadDrovel : public CBoss {
public:
    const char* GetClassName() const override { return "CMadDrovel"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    bool IsProtected() override;
    void Init(i32 index) override;
    void Walk(i32 index) override;
    // Leaves no remembered health: it comes back with its full health.
    void Deactivate(i32 index) override;

    i32 m_speedFactor = 1;  // property 81
    i32 m_vulnerable = 0;
    i32 m_chaseTimer = 0;
    i32 m_fleeAnchor = 0;   // the player's x when it began to flee; 0 none

private:
    void WindUp();
    void Chase();
    void BackOff();
    void Hit();
    // Moves away from the player at its running speed.
    void RunAway();
};

class CParkaDrovel : public CBoss {
public:
    const char* GetClassName() const override { return "CParkaDrovel"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    bool IsProtected() override;
    void Init(i32 index) override;
    void Walk(i32 index) override;
    void Deactivate(i32 index) override;

private:
    void Throw(i32 index);
};
