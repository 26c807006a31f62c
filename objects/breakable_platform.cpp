/*
 * Runs a platform that either crumbles step by step once stood on or breaks after enough smashes.
 * AIDestruct leads to DoState, where the standing state draws it, has Carry link or release the
 * player by what CheckStand finds, and then counts steps or smashes. Destruction passes through a
 * short wait, an explosion and another wait before remains are shown or a goodie is left. Stand
 * lets the player go before it starts this, because the waiting states don't run Carry.
 */
#include "objects/breakable_platform.h"

#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/goodie.h"
#include "objects/object_helpers.h"

#include <string>

namespace {

constexpr u16 kPropertyGoodie = 29;
constexpr u16 kPropertyCrumbles = 60;
constexpr u16 kPropertyStepDelay = 61;
constexpr u16 kPropertyHalfWidth = 62;
constexpr u16 kPropertyEnergy = 63;
constexpr u16 kPropertyAnimateOnHit = 64;
constexpr u16 kPropertyParticles = 121;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;

constexpr u8 kStateInit = 0;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateSmashed = 14;
constexpr u8 kStateDestroyed = 16;
constexpr u8 kStateStanding = 19;
constexpr u8 kStateRemains = 28;
constexpr u8 kStateHit = 29;
constexpr u8 kStateSpawnGoodie = 31;
constexpr i32 kCarried = 2;
constexpr u16 kRemainsAnimation = 5;

}  // namespace

void CDestruct::Init()
{
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    m_goodieName[0] = 0;
    CopyPropertyText(*this, kPropertyGoodie, m_goodieName, sizeof m_goodieName, "CDestruct goodie");
    m_stepDelay = IntProperty(*this, kPropertyStepDelay, 10);
    // m_stepDelay is counted down, and this copy reloads it after each step.
    m_stepDelayReset = m_stepDelay;
    m_crumbles = IntProperty(*this, kPropertyCrumbles, 0);
    m_halfWidth = IntProperty(*this, kPropertyHalfWidth, 0);
    // One tick of waiting before the explosion; DoState sets it to 3 for the wait before the
    // goodie.
    m_delay = 1;
    m_explosionKind = IntProperty(*this, kPropertyParticles, 0);
    // A smash takes one point, so the default of 1 breaks at the first.
    m_health = static_cast<i16>(IntProperty(*this, kPropertyEnergy, 1));
    m_animateOnHit = IntProperty(*this, kPropertyAnimateOnHit, 0);
    SetAnimation(1);
    m_breakSound = SoundProperty(*this, kPropertySound);
    m_volume = IntProperty(*this, kPropertyVolume, 0);
    m_state = kStateStanding;
}

// True only when he stands on top. The other outcomes are dealt with on the way: out of reach,
// head against the underside, beyond the standing width, or against a side, where he is moved out
// and may push. Every path but a push drops his push link.
bool CDestruct::CheckStand(Tplayer& player, i32 index)
{
    const AnimFrame* sf = StandingFrame(player);
    const AnimFrame* f = m_frame;
    if (!sf || !f) {
        DropPushLink(player, index);
        return false;
    }
    // No width was given, so half the frame is used; it is filled in here because a frame is sure
    // to exist by now.
    if (m_halfWidth == 0)
        m_halfWidth = f->width / 2;
    const i32 bx = Pixels(m_x);
    const i32 top = Pixels(m_y) + f->origin.y;
    const i32 bottom = top + f->height;
    const i32 ol = bx - f->width / 2;
    const i32 orr = ol + f->width;
    const i32 px = Pixels(player.m_x), py = Pixels(player.m_y);
    const i32 feet = py + sf->origin.y - sf->ref1.y;
    const i32 pl = px + sf->origin.x;
    const i32 pr = pl + sf->width;
    // Out of reach means feet more than 20 px above the top, more than 2 px clear of either side,
    // or his frame's top below the bottom.
    if (feet < top - 20 || pl > orr + 2 || pr < ol - 2 || py + sf->origin.y > bottom) {
        DropPushLink(player, index);
        return false;
    }
    if (feet > bottom) {
        // He bumps his head on it from below.
        if (player.m_speedY < 0)
            player.m_speedY = 0;
        DropPushLink(player, index);
        return false;
    }
    // With the top at 200, feet from 180 to 200 count as standing, so he is caught a little before
    // he lands.
    if (feet <= top && pl < bx + m_halfWidth + 2 && pr > bx - m_halfWidth - 2) {
        player.m_linkOffsetX = Wrapped(i64{player.m_x} - m_x);
        // Added to the platform's m_y, this puts his feet level with its top, since his own ref1
        // and origin cancel out of the sum.
        player.m_linkOffsetY = Fixed(sf->ref1.y - sf->origin.y + f->origin.y);
        player.m_carryDx = player.m_carryDy = 0;
        DropPushLink(player, index);
        // Stays set when he steps off, so standing once is enough to keep a crumbling platform
        // going.
        m_crumbling = 1;
        return true;
    }
    if (feet <= top) {
        DropPushLink(player, index);
        return false;
    }
    bool pushing = false;
    if (px > bx) {
        if (px < orr + sf->width / 2) {
            // He is set 1 px inside the limit, so the test above passes again while he leans on
            // the side. With orr 140 and a 24 px wide frame the limit is 152 and he is put at 151.
            player.m_x = Fixed(orr + sf->width / 2) - kPixel;
            if (player.m_facing == -1 && player.m_speedX < 0) {
                SetPushLink(player, index);
                pushing = true;
            }
        }
    } else if (px > ol - sf->width / 2 + 4) {
        // The left side works alike: with ol 100 and the same frame, anything past 92 is put back
        // to 93.
        player.m_x = Fixed(ol - sf->width / 2 + 5);
        if (player.m_facing == 1 && player.m_speedX > 0) {
            SetPushLink(player, index);
            pushing = true;
        }
    }
    if (!pushing)
        DropPushLink(player, index);
    return false;
}

void CDestruct::Carry(Tplayer& player, i32 index)
{
    if (!player.m_presence)
        return;
    const bool stands = CheckStand(player, index);
    // The link is written only when standing begins or ends, and it is cleared only if it names
    // this platform, so a link to another object survives.
    if (stands && player.m_linkedObject != index) {
        player.m_linkedObject = index;
        player.m_linkKind = kCarried;
    } else if (!stands && player.m_linkedObject == index) {
        player.m_linkedObject = player.m_linkKind = 0;
        player.m_carryDx = player.m_carryDy = 0;
    }
}

void CDestruct::Stand(i32 index)
{
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    Carry(player, index);
    if (m_crumbles) {
        // Once stood on, it crumbles a step at a time, with or without him.
        if (m_crumbling && StepWrapped(m_stepDelay, -1) <= 0) {
            m_stepDelay = m_stepDelayReset;
            // The animation is the crumbling itself: once it answers ANIM_HELD there are no steps
            // left and the platform goes.
            if (AdvanceAnimation() == ANIM_HELD) {
                LetGoOf(player, index);
                m_state = kStateDestroyed;
            }
        }
        // Smashes have no effect on a crumbling platform and cost him nothing, since the test
        // below is not reached.
        return;
    }
    if (CanSmash(player, *this)) {
        SpendSmash(player);
        --m_health;
        if (m_health < 1) {
            LetGoOf(player, index);
            m_state = kStateDestroyed;
        }
        if (m_animateOnHit)
            AdvanceAnimation();
    }
}

void CDestruct::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        Init();
        break;
    case kStateStanding:
        Stand(index);
        break;
    case kStateHit:
        // A crumbling platform has no use for hits and simply goes back to standing.
        if (m_crumbles) {
            m_state = kStateStanding;
            break;
        }
        --m_health;
        m_state = m_health < 0 ? kStateDestroyed : kStateStanding;
        if (m_animateOnHit)
            AdvanceAnimation();
        break;
    case kStateSmashed:
    case kStateDestroyed:
        if (m_animateOnHit)
            AdvanceAnimation();
        DrawObject(index);
        // The platform is still drawn while it waits; the explosion comes on the tick that finds
        // the delay at 0.
        if (m_delay > 0) {
            --m_delay;
            break;
        }
        PlayLevelSound(m_breakSound, m_x, m_y, m_volume);
        ParticlePixelExplosion(index, m_explosionKind);
        m_state = kStateSpawnGoodie;
        m_delay = 3;
        break;
    case kStateSpawnGoodie:
        if (m_delay > 0) {
            --m_delay;
            break;
        }
        // Remains need the hit animation turned on and a base object that has this animation. The
        // platform then stays and goes on carrying the player, and the goodie step below is not
        // reached.
        if (m_animateOnHit && m_baseObject && BaseFrame(m_baseObject, kRemainsAnimation)) {
            SetAnimation(kRemainsAnimation);
            m_state = kStateRemains;
            break;
        }
        m_state = OBJECT_ENDED;
        DrawObject(index);
        if (m_goodieName[0]) {
            // The name is copied out because LeaveGoodie works on the slot that holds it.
            const std::string goodie = m_goodieName;
            LetGoOf(LocalPlayer, index);
            LeaveGoodie(index, goodie);
        }
        break;
    case kStateRemains:
        DrawObject(index);
        Carry(LocalPlayer, index);
        break;
    case OBJECT_ENDED:
        ObjectExpireTick(index);
        break;
    case OBJECT_LEFT_AREA:
        RemoveObject(index);
        break;
    default:
        break;
    }
}

bool CDestruct::Save(const std::string& recordName, File* file)
{
    // Load reads the same four words in this order, then the base record.
    return WriteWords(file, {m_delay, m_crumbling, m_stepDelay, m_stepDelayReset}) &&
           GameObject::Save(recordName, file);
}

bool CDestruct::Load(const std::string& recordName, File* file)
{
    // Init comes first, as it would otherwise reset the delays just read.
    Init();
    return ReadWords(file, {&m_delay, &m_crumbling, &m_stepDelay, &m_stepDelayReset}) &&
           GameObject::Load(recordName, file);
}

void AIDestruct(i32 index)
{
    RunDoState(index);
}
