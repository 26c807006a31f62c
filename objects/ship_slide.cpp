/*
 * Adds a slide and a fall to the attacker's own states. The set-up ends in the slide, and both new
 * states run Slide, which moves the object, hurts the player on contact and tests the deck anew
 * each tick. Other states go to the attacker's Step.
 */
#include "objects/ship_slide.h"

#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "objects/object_helpers.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr u16 kPropertySlideSpeed = 211;
constexpr u16 kPropertyDamage = 79;

enum : u8 { STATE_SLIDE = 16, STATE_FALL = 19 };

}  // namespace

void CShipSlide::ReadSlideProperties()
{
    m_slideSpeed = IntProperty(*this, kPropertySlideSpeed, -1);
    m_slideDamage = IntProperty(*this, kPropertyDamage, 2);
}

void CShipSlide::InitSlide()
{
    Init();
    ReadSlideProperties();
    // The sign sets only the direction across; the speed down is the absolute value. The default
    // of -1 thus slides one pixel left and one pixel down a tick.
    m_speedX = Fixed(m_slideSpeed);
    m_speedY = Fixed(m_slideSpeed < 0 ? -m_slideSpeed : m_slideSpeed);
    // Down onto the deck, and a pixel into it.
    while (IsSolidAt(m_x, m_y) == 0)
        m_y = Wrapped(i64{m_y} + kPixel);
    m_y = Wrapped(i64{m_y} + kPixel);
    m_state = STATE_SLIDE;
}

bool CShipSlide::Load(const std::string& recordName, File* file)
{
    if (!CEnemyAttack::Load(recordName, file))
        return false;
    ReadSlideProperties();
    return true;
}

void CShipSlide::Slide(i32 index)
{
    Watch(index);
    if (!m_aiFunction)
        return;
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    Tplayer& player = LocalPlayer;
    // The damage is held to 0..32767 because the cast to i16 would turn 40000 into -25536.
    if (PlayerInPlay() && ObjectsOverlap(*this, player) > 0 && player.m_invulnerableTicks == 0)
        Player::Hurt(&player, index, static_cast<i16>(std::clamp(m_slideDamage, 0, 32767)));
    if (IsSolidAt(m_x, m_y) != 1) {
        // Off the deck it falls, whatever state its watch step just set.
        m_state = STATE_FALL;
        // This is a second downward move on the same tick: at speed v and gravity g it drops v +
        // (v + g) in all.
        m_speedY = Wrapped(i64{m_speedY} + LevelGravity);
        m_y = Wrapped(i64{m_y} + m_speedY);
    }
    DrawObject(index);
}

void CShipSlide::DoState(i32 index)
{
    switch (m_state) {
    case ENEMY_SET_UP:
        InitSlide();
        break;
    case STATE_SLIDE:
    case STATE_FALL:
        Slide(index);
        break;
    default:
        Step(index);
        break;
    }
}

void AIShipSlide(i32 index)
{
    RunDoState(index);
}
