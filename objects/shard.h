// The flying shard of a burst box or of broken scenery: it bounces off
// walls, floors and ceilings and vanishes when its life is up.
#pragma once

#include "gameplay/game_object.h"

class CShard : public GameObject {
public:
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Move(i32 index);

    u32 m_word = 0;
    u16 m_life = 0;  // ticks
    u8 m_gravity = 0;
};

void AIShard(i32 index);

// A flying shard of base object `baseName`; null, after a message box, when
// the base object is missing (`quiet`: a line in the log instead).
GameObject* CreateShard(const char* baseName, i32 param, i32 x, i32 y, i32 speedX, i32 speedY, u8 gravity,
                        bool quiet = false);
