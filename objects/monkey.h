// The monkey: a villain that waits perched until the player comes in
// range, drops, walks after him and throws its projectile. Hit, or jumped
// on from above, it bursts on its next tick.
#pragma once

#include "objects/enemy.h"

class CMonkey : public CVillian {
public:
    const char* GetClassName() const override { return "CMonkey"; }
    // Init first, then the five stored fields and the head; a short record
    // is refused with nothing changed.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    // Landing on it from above hits it; otherwise the player is pushed away.
    void OnJumpedOn(Tplayer* player) override;
    void Init(i32 index) override;
    // The first target is taken; a perched monkey drops toward it.
    void Engage(i32 target) override;

private:
    void Throw(i32 index);
};
