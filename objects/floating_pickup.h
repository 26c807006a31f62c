// A pickup that floats in place until the player takes it or it expires.
#pragma once

#include "gameplay/game_object.h"

// A floating pickup: it bobs up and down, the player collects it only while
// its delay is 0, and once taken (state 3) or expired it is gone for good.
class CFloating : public GameObject {
public:
    const char* GetClassName() const override { return "CFloating"; }
    // The set-up runs again from the properties, then the bob, the lifetime,
    // the delay and the head are read.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    i32 m_pickupDelay = 0;  // ticks
    i32 m_bobUp = 0;        // 1 while the bob climbs
    i32 m_amplitude = 0;    // px
    i32 m_period = 0;       // ticks between bob steps
    i32 m_bobOffset = 0;    // px
    i32 m_lifetime = -1;    // ticks; -1 for ever
    i32 m_sound = 0;        // index into LevelSounds, played when it goes; 0 none
    i32 m_volume = 0;

private:
    void Init();
    void Float(i32 index);
};

void AIFloating(i32 index);
