// The guard: a walking enemy built from the villain's steps. It patrols,
// turns to attack the player who comes in range (firing its projectile at
// the attack frame), loses the player's attack strength when its hit
// animation ends, and flashes at low health.
#pragma once

#include "objects/enemy.h"

class CGorm : public CVillian {
public:
    const char* GetClassName() const override { return "CGorm"; }
    // Init first, then the six stored fields and the head; a short record
    // is refused with nothing changed.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    i32 Animate() override;
    // Loses health at once, without pushing the player.
    void OnStomped(Tplayer* player) override;
    void Init(i32 index) override;
    // Waits for the end of the death animation, then goes for good.
    void Die(i32 index) override;
    // Takes a target only while it has none.
    void Engage(i32 target) override;

    i32 m_blinkHealth = -1;  // at or below it the guard flashes

private:
    void Attack(i32 index);
    void Hit();
    // Faces and attacks the player in range, or walks on.
    void AttackOrWalk();
};
