// Helpers of the player tests: a fresh player record and a base object whose
// animations the player uses, with frames whose reference points give the
// collision box: 20 x 40 pixels standing on the position, centred on it.
#pragma once

#include "engine/base_object.h"
#include "engine/sprite_library.h"
#include "gamedata/global_data.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/movement_tuning.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"

#include <deque>
#include <new>
#include <vector>

namespace player_testing {

inline void resetPlayer()
{
    LocalPlayer.~Tplayer();
    new (&LocalPlayer) Tplayer();
    LevelExitState = LevelExitCounter = 0;
    PlayerDeathCounter = 0;
    PlayerAttackCountdown = 0;
    JumpSpeed = kDefaultJumpSpeed;
    WalkSpeed = kDefaultWalkSpeed;
    RunSpeed = kDefaultRunSpeed;
    QuitReason = QUIT_PLAYING;
    HotSeatChange = 0;
    FirstLevelFlag = 0;
    NumLocalPlayers = 1;
    CurrentPlayer = 1;
    Difficulty = DIFFICULTY_MEDIUM;
    GetMPlay()->m_inSession = 0;
    if (!GetGlobalData())
        CreateGlobalDataManagers();
    GetGlobalData()->Clear();
}

// Animations by id, each of `frames` equal frames at `speed` frames a second.
class PlayerBase {
public:
    PlayerBase()
    {
        name.name[0] = 'L';
        base.name = &name;
        base.kind = CHARACTER_LUMMO;
    }

    // The hand point (the third reference point) of the hanging frames lies
    // at the box top; the others' at the feet.
    void add(u32 id, u16 frames = 1, u8 speed = 10, Point16 hand = {10, 0})
    {
        AnimFrame frame{};
        frame.width = 20;
        frame.height = 40;
        frame.ref1 = {0, 0};
        frame.origin = {10, 0};
        frame.ref3 = hand;
        frame.ref4 = {20, 40};
        frameStore.emplace_back(frames, frame);
        framePointers.emplace_back();
        for (AnimFrame& f : frameStore.back())
            framePointers.back().push_back(&f);
        animations.push_back(Animation{frames, speed, 1, framePointers.back().data(), nullptr});
        entries.push_back({id, &animations.back()});
        base.animations = entries.data();
        base.animationCount = static_cast<u32>(entries.size());
    }

    BaseObject base{};
    NameListEntry name{};

private:
    std::deque<std::vector<AnimFrame>> frameStore;
    std::deque<std::vector<AnimFrame*>> framePointers;
    std::deque<Animation> animations;
    std::vector<BaseObjectAnimation> entries;
};

}  // namespace player_testing
