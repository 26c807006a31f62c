// Things that the player breaks: the pushable box that bursts into shards
// and leaves a goodie, the breakable platform that crumbles under him or
// gives way to his smashes, the destructible scenery that takes over a tile
// of the playfield, cracks, breaks and grows back, and the flying shard.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

constexpr i32 kBoxShardNames = 4;
constexpr size_t kBoxNameSize = 64;
constexpr size_t kDestructNameSize = 32;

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

class CDestruct : public GameObject {
public:
    const char* GetClassName() const override { return "CDestruct"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    bool CheckStand(Tplayer& player, i32 index);
    void Stand(i32 index);
    // Attaches or releases the player by CheckStand.
    void Carry(Tplayer& player, i32 index);

    i32 m_crumbles = 0;   // nonzero: crumbles under a standing player
    i32 m_halfWidth = 0;  // px; 0 = half the frame
    i32 m_explosionKind = 0;
    i32 m_animateOnHit = 0;
    i32 m_delay = 0;
    i32 m_crumbling = 0;
    i32 m_stepDelay = 10;
    i32 m_stepDelayReset = 10;
    i32 m_loadWord = 0;
    char m_goodieName[kDestructNameSize] = {};
    i32 m_breakSound = 0;
    i32 m_volume = 0;
};

class CDestructableScenery : public GameObject {
public:
    const char* GetClassName() const override { return "CDestructableScenery"; }
    void DoState(i32 index) override;

    void Init();
    void Break();
    void Regrow(i32 index);
    void Restore(i32 index);
    // The playfield tile at the spawn tile becomes frame `frame` of the word.
    void ShowFrame(i32 frame);

    i32 m_delay = 0;
    u32 m_tileWord = 0;  // the animated tile taken over; 0 none
    i32 m_lastFrame = 0;
    u32 m_restTile = 0;
    i32 m_hits = 0;
};

// Shards answer as plain objects.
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

void AIBox(i32 index);
void AIDestruct(i32 index);
void AIDestructableScenery(i32 index);
void AIShard(i32 index);

// A flying shard of base object `baseName`; null, after a message box, when
// the base object is missing (`quiet`: a line in the log instead).
GameObject* CreateShard(const char* baseName, i32 param, i32 x, i32 y, i32 speedX, i32 speedY, u8 gravity,
                        bool quiet = false);
