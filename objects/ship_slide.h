// The ship slide: an attacker that slides diagonally across a tilted deck,
// hurts the player it runs into, and falls when it runs off the deck.
#pragma once

#include "objects/enemy_attack.h"

class CShipSlide : public CEnemyAttack {
public:
    const char* GetClassName() const override { return "CShipSlide"; }
    // The attacker's record; its slide speed and damage are not in it, so
    // they are read again from the properties.
    bool Load(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    // The attacker's set-up, its slide, and the drop onto the deck.
    void InitSlide();
    void ReadSlideProperties();
    void Slide(i32 index);

    i32 m_slideSpeed = -1;  // property 211, pixels a tick across (and as many down)
    i32 m_slideDamage = 2;  // property 79
};

void AIShipSlide(i32 index);
