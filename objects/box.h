// The pushable box: it rests, falls, is pushed along by the player and
// bursts into shards at his smash, leaving its goodie behind.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

constexpr i32 kBoxShardNames = 4;
constexpr size_t kBoxNameSize = 64;

class CBox : public GameObject {
public:
    const char* GetClassName() const override { return "CBox"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init(i32 index);
    void Update(i32 index);
    // The player against the box: 1 or -1 when he pushes it that way, else 0.
    i32 PlayerContact(Tplayer& player, i32 index);
    // Whether another box lies against this one.
    bool TouchesBox(i32 index) const;
    // Breaks the box (false when it is gone), or only calms it when it is
    // not breakable.
    bool Smash(i32 index);

    i32 m_breakable = 0;
    i32 m_pushable = 1;
    i32 m_pushDir = 0;
    i32 m_reserved = 0;
    char m_goodieName[kBoxNameSize] = {};
    // The four shard base objects (held in the object, not a list, so that a
    // slot reused without Remove leaks nothing).
    char m_shardNames[kBoxShardNames][kBoxNameSize] = {};
    i32 m_explosionKind = 0;
    i32 m_shardMode = 3;  // 3: no shards
    i32 m_breakSound = 0;
    i32 m_volume = 0;
};

void AIBox(i32 index);
