// The grinder: a trap that catches a player who comes within its range,
// pulls him in a third of the way to its catch point every hold period,
// and grinds him: his energy goes, and he is put out beside it. It is no
// enemy: the contact code treats it by its collision class.
#pragma once

#include "gameplay/game_object.h"

// Answers as a plain object. Like the factory's other plain classes its
// fields start at zero.
class CGrinder : public GameObject {
public:
    // State 1 and the properties first, then the three stored fields and
    // the head; a short record is refused with nothing changed.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void ReadProperties();
    // The squared whole-pixel distance from the catch point to the player.
    i64 PlayerDistance() const;

    i32 m_range = 0;       // squared pixels (property 83, 120 px)
    i32 m_holdPeriod = 0;  // ticks between pulls (property 84, 70)
    i32 m_target = 0;      // -1 idle, 0 the player

private:
    void Idle();
    void Pull();
    void Grind();
    void Release();
};

void AIGrinder(i32 index);
