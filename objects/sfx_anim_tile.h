// A tile-placed object that plays one of the level's sounds at its place
// again and again: first after a delay, then every repeat delay + 1 ticks.
#pragma once

#include "gameplay/game_object.h"

class CSFXAnimTile : public GameObject {
public:
    const char* GetClassName() const override { return "CSFXAnimTile"; }
    // The set-up runs again from the properties, then the countdown and the
    // head are read.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    i32 m_sound = 0;  // index into LevelSounds; 0 none
    i32 m_volume = 0;
    i32 m_firstDelay = 0;
    i32 m_repeatDelay = 0;
    i32 m_countdown = 0;

private:
    void Init();
};

void AISFXAnimTile(i32 index);
