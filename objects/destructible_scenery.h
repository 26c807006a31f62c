// The destructible scenery: it takes over a tile of the playfield, cracks
// at each blow, breaks and, in a game of several players, grows back.
#pragma once

#include "gameplay/game_object.h"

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

void AIDestructableScenery(i32 index);
