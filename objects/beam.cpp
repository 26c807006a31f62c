/*
 * Runs a beam that catches the local player from below, draws him to its centre line, lifts him
 * and lets him go, as a state machine in DoState. The path is starting, running, pulling, holding,
 * releasing and back to idle; a running beam that catches nobody switches off instead. Idle has no
 * exit of its own, so m_state must be set to kStateStarting to begin a ride. The states share
 * m_counter, which counts the ticks spent waiting for the player and is carried into the hold.
 */
#include "objects/beam.h"

#include "engine/level_data.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u16 kPropertyTag = 237;
constexpr u16 kPropertyActiveTime = 268;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;
constexpr u16 kPropertySecondSound = 189;
constexpr u16 kPropertySecondVolume = 190;

constexpr u8 kStateInit = 0;
constexpr u8 kStateIdle = 1;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateEnded = OBJECT_ENDED;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;
constexpr u8 kStatePulling = 13;
constexpr u8 kStateRunning = OBJECT_RUNNING;
constexpr u8 kStateReleasing = 17;
constexpr u8 kStateStarting = 19;
constexpr u8 kStateSwitchingOff = 26;
constexpr u8 kStateHolding = 29;

constexpr i32 kLiftAnimation = 30;
constexpr u16 kBeamIdleAnimation = 8;
constexpr u16 kBeamActiveAnimation = 25;
constexpr u16 kBeamOffAnimation = 26;
constexpr i32 kBeamGravity = 2048;

// A looping arrival sound would hold the player in the beam for ever; he
// is let go after this many ticks of waiting for it.
constexpr i32 kBeamSoundWaitLimit = 700;

}  // namespace

void CBeam::Init()
{
    // Marks the event cell as spawned; an object without a cell skips this.
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    std::strcpy(m_tag, "beam");
    CopyPropertyText(*this, kPropertyTag, m_tag, sizeof m_tag, "CBeam tag");
    // The property counts hundreds of ticks, so 5 means 500. Without it m_activeTime keeps its
    // value, 500 in a new beam.
    if (const PropertyEntry* active = FindProperty(kPropertyActiveTime))
        m_activeTime = Wrapped(i64{active->intValue()} * 100);
    m_sound1 = SoundProperty(*this, kPropertySound);
    m_volume1 = IntProperty(*this, kPropertyVolume, 0);
    m_sound2 = SoundProperty(*this, kPropertySecondSound);
    m_volume2 = IntProperty(*this, kPropertySecondVolume, 0);
    m_counter = 0;
    SetAnimation(kBeamIdleAnimation);
    m_state = kStateIdle;
}

bool CBeam::CheckPlayer(Tplayer& player, i32 index)
{
    const AnimFrame* f = m_frame;
    const AnimFrame* pf = player.m_frame;
    // Every edge below is measured from the two frames, so a missing one means no catch and no
    // push.
    if (!f || !pf)
        return false;
    // The half width is taken from the first frame seen and then kept, so later frames of another
    // width don't move the beam's outer edges. The quarter below still follows the current frame.
    if (m_halfWidth == 0)
        m_halfWidth = f->width / 2;
    const i32 bx = Pixels(m_x);
    const i32 left = bx - m_halfWidth;
    const i32 quarter = f->width / 4;
    const i32 top = Pixels(m_y) + f->origin.y;
    const i32 bottomLimit = top + f->height - 10;
    const i32 px = Pixels(player.m_x);
    const i32 pleft = px + pf->origin.x;
    const i32 pfeet = Pixels(player.m_y) + pf->origin.y;
    const i32 phead = pfeet - pf->ref1.y;

    // The area reaches 5 px past each side and two player frame heights below the bottom limit.
    // Outside it the push link to this beam is dropped.
    const bool inArea = phead > top && pleft + pf->width >= left - 5 && pleft <= bx + m_halfWidth + 5 &&
                        pfeet <= bottomLimit + 2 * pf->height;
    if (!inArea) {
        DropPushLink(player, index);
        return false;
    }
    // Being below the bottom limit is the one case that counts as caught. The push link goes,
    // because from here on the beam moves the player through his speed.
    if (pfeet > bottomLimit) {
        player.m_carryDx = player.m_carryDy = 0;
        DropPushLink(player, index);
        return true;
    }
    // Beside the beam's body, which is a wall.
    bool pushed = false;
    // The wall is narrower than the beam by a quarter frame on each side. With bx 200, half width
    // 40, frame width 80 and a player 30 wide, the left edge is 160 + 20 - 15 = 165 and the right
    // one 235.
    if (px <= bx) {
        const i32 edge = left + quarter - pf->width / 2;
        if (px > edge) {
            // He is put one pixel inside the edge, at 166 for an edge of 165, so the test holds
            // again on the next tick and the contact lasts while he stands there.
            player.m_x = Fixed(edge + 1);
            pushed = true;
        }
    } else {
        const i32 edge = bx + m_halfWidth - quarter + pf->width / 2;
        if (px < edge) {
            player.m_x = Fixed(edge) - kPixel;
            pushed = true;
        }
    }
    if (pushed) {
        player.m_speedX = player.m_accelX = 0;
        player.m_carrying = index;
        // A longer push already running is not cut short.
        player.m_pushTicks = std::max(player.m_pushTicks, 60);
    }
    return false;
}

void CBeam::aim(const Tplayer& player)
{
    // m_dirX is the side of the beam the player is on, so Pull subtracts it to bring him to the
    // centre. m_dirY is -1 while he still has to rise.
    m_dirX = Pixels(player.m_x) >= Pixels(m_x) ? 1 : -1;
    const i32 playerTop = Pixels(player.m_y) + (player.m_frame ? player.m_frame->origin.y : 0);
    const i32 topPoint = Pixels(m_y) - (m_frame ? m_frame->ref3.y : 0);
    m_dirY = playerTop >= topPoint ? -1 : 1;
}

void CBeam::Active(i32 index)
{
    DrawObject(index);
    AdvanceAnimation();
    Tplayer& player = LocalPlayer;
    if (!player.m_presence || !CheckPlayer(player, index)) {
        // The counter runs on ticks without a catch: with an active time of 500 the beam switches
        // off on the 501st.
        if (++m_counter > m_activeTime) {
            m_counter = 0;
            SetAnimation(kBeamOffAnimation);
            m_state = kStateSwitchingOff;
        }
        return;
    }
    // The lowered gravity stays for the rest of the level.
    LevelGravity = kBeamGravity;
    SetObjectAnim(&player, kLiftAnimation, 0);
    player.m_hanging = 1;
    PlayLevelSound(m_sound1, m_x, m_y, m_volume1);
    m_state = kStatePulling;
}

void CBeam::Pull(i32 index)
{
    AdvanceAnimation();
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    aim(player);
    // The speed changes by one pixel per tick toward the centre line, so a player who overshoots
    // is slowed and drawn back.
    player.m_speedX = Wrapped(i64{player.m_speedX} - i64{m_dirX} * kPixel);
    // The lift is worked out from the gravity, so that a change of LevelGravity changes it too:
    // twice the sum gives 2 px per tick upward plus twice the gravity.
    if (m_dirY == -1)
        player.m_speedY = Wrapped(-2 * (i64{kPixel} + LevelGravity));
    const i32 playerTop = Pixels(player.m_y) + (player.m_frame ? player.m_frame->origin.y : 0);
    const i32 topPoint = Pixels(m_y) - (m_frame ? m_frame->ref3.y : 0);
    // The pull ends when he is in the beam's exact pixel column and his frame's top is no lower
    // than topPoint; either one alone is not enough.
    if (Pixels(player.m_x) != Pixels(m_x) || playerTop > topPoint)
        return;
    // The arrival sound needs both samples to be loaded.
    if (m_sound2 && LevelSample(m_sound1) && LevelSample(m_sound2))
        PlayLevelSound(m_sound2, m_x, m_y, m_volume2);
    player.m_speedX = 0;
    // The hold counts on from the ticks the beam waited for him.
    m_holdTime = 10;
    m_soundWait = 0;
    m_state = kStateHolding;
    SetObjectAnim(&player, kLiftAnimation, 1);
}

void CBeam::Hold(i32 index)
{
    AdvanceAnimation();
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    SetObjectAnim(&player, kLiftAnimation, 1);
    player.m_x = m_x;
    aim(player);
    if (m_dirY == -1)
        player.m_speedY = Wrapped(-8 * (i64{kPixel} + LevelGravity));
    // With an arrival sound set and the first sample loaded, the hold lasts as long as that sound
    // plays, up to kBeamSoundWaitLimit ticks. If the arrival sample is missing the hold ends at
    // once. Otherwise m_counter decides.
    if (m_sound2 && LevelSample(m_sound1)) {
        const AudSample* arrival = LevelSample(m_sound2);
        if (arrival && CountChannelsPlaying(arrival) > 0 && ++m_soundWait <= kBeamSoundWaitLimit)
            return;
        PlayLevelSound(m_sound1, m_x, m_y, m_volume2);
    } else if (++m_counter <= m_holdTime) {
        return;
    }
    // Cleared so that the next ride starts its waiting time from zero.
    m_counter = 0;
    SetObjectAnim(&player, kLiftAnimation, 1);
    SetAnimation(kBeamOffAnimation);
    m_state = kStateReleasing;
}

void CBeam::Release(i32 index)
{
    Tplayer& player = LocalPlayer;
    // On the tick the animation ends the player is freed and nothing is drawn. Until then he is
    // pinned to the centre line, and m_dirY keeps the value from the last tick of Hold.
    if (AdvanceAnimation() > 0) {
        m_state = kStateIdle;
        player.m_hanging = 0;
        return;
    }
    DrawObject(index);
    player.m_speedX = 0;
    player.m_x = m_x;
    if (m_dirY == -1)
        player.m_speedY = Wrapped(-8 * (i64{kPixel} + LevelGravity));
}

void CBeam::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    // An idle beam is not drawn and doesn't test the player.
    case kStateIdle:
        SetAnimation(kBeamIdleAnimation);
        break;
    case kStateStarting:
        DrawObject(index);
        // A result above 0 is taken as the end of the animation, here and in the other states that
        // wait for one.
        if (AdvanceAnimation() > 0) {
            SetAnimation(kBeamActiveAnimation);
            m_state = kStateRunning;
        }
        break;
    case kStateRunning:
        Active(index);
        break;
    case kStatePulling:
        Pull(index);
        break;
    case kStateHolding:
        Hold(index);
        break;
    case kStateReleasing:
        Release(index);
        break;
    case kStateSwitchingOff:
        DrawObject(index);
        if (AdvanceAnimation() > 0) {
            SetAnimation(kBeamIdleAnimation);
            m_state = kStateIdle;
        }
        break;
    case kStateEnded:
        ObjectExpireTick(index);
        break;
    case kStateLeft:
        RemoveObject(index);
        break;
    default:
        break;
    }
}

bool CBeam::Load(const std::string& recordName, File* file)
{
    // Init restores the tag, times and sounds from the properties, and the record then supplies
    // the head. The order matters because Init also sets m_state.
    Init();
    return GameObject::Load(recordName, file);
}

void AIBeam(i32 index)
{
    RunDoState(index);
}
