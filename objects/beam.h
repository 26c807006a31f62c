// The lifting beam, a ride the player is pulled into and lifted by.
#pragma once

#include "gameplay/game_object.h"

class Tplayer;

constexpr size_t kBeamTagSize = 32;

// A lifting beam: switched on, it catches a player who walks under it,
// pulls him to its centre, lifts him and lets him go.
class CBeam : public GameObject {
public:
    const char* GetClassName() const override { return "CBeam"; }
    bool Load(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    // Whether the player is caught; beside the beam's body he is pushed out.
    bool CheckPlayer(Tplayer& player, i32 index);
    void Active(i32 index);
    void Pull(i32 index);
    void Hold(i32 index);
    void Release(i32 index);

    char m_tag[kBeamTagSize] = {};
    i32 m_activeTime = 500;  // ticks
    i32 m_holdTime = 0;      // ticks
    i32 m_counter = 0;
    i32 m_halfWidth = 0;  // px; 0 until first used
    i32 m_dirX = 0;
    i32 m_dirY = 0;
    i32 m_sound1 = 0;  // level-sound index of the catch
    i32 m_volume1 = 0;
    i32 m_sound2 = 0;  // of the arrival
    i32 m_volume2 = 0;
    // Ticks the hold has waited for the arrival sound to end (not stored).
    i32 m_soundWait = 0;

private:
    void aim(const Tplayer& player);
};

void AIBeam(i32 index);
