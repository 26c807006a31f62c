/*
 * Moves a hazard through a cycle of arming, falling and breaking, all in one object slot. DoState
 * picks the step from m_state: Init reads the properties and arms it, Wait holds it until a timer
 * or the player's position sets it off, and Fall moves it and tests for ground and player. A
 * broken hazard explodes and goes back to Init instead of being deleted. Init takes the current
 * position as the new start, so m_y has to be put back before it runs again.
 */
#include "objects/falling_hazard.h"

#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"

#include <cstring>
#include <string_view>

namespace {

constexpr u16 kPropertyDamage = 79;
constexpr u16 kPropertySolidOK = 89;
constexpr u16 kPropertyRange = 90;
constexpr u16 kPropertyFallDelay = 91;
constexpr u16 kPropertyFallSpeed = 92;
constexpr u16 kPropertyFallDirection = 93;
constexpr u16 kPropertyXRange = 94;
constexpr u16 kPropertyYRange = 95;
constexpr u16 kPropertyMinRange = 96;
constexpr u16 kPropertySound = 185;
constexpr u16 kPropertyVolume = 186;
constexpr u16 kPropertySecondSound = 189;

constexpr u8 kStateInit = 0;
constexpr u8 kStateLeft = OBJECT_LEFT_AREA;
constexpr u8 kStateBroken = 10;
constexpr u8 kStateFalling = 19;
constexpr u8 kStateArmed = 31;

constexpr i32 kFallReturnPixels = 400;

}  // namespace

void CFalling::Init(i32 index)
{
    m_state = kStateArmed;
    m_rangeSq = 0;
    m_timer = 280;
    m_speedY = 0;
    m_startX = m_x;
    m_startY = m_y;
    m_accelY = LevelGravity / 4;
    // A range left at 0 switches its test off, because no squared distance is below 0.
    m_xRangeSq = m_yRangeSq = m_minRangeSq = 0;
    // Load passes 0 here, so restoring a record draws nothing.
    if (index > 0)
        DrawObject(index);
    m_rangeSq = SquaredProperty(*this, kPropertyRange, m_rangeSq);
    // The delay is given in units of 70 ticks: a value of 3 waits 210 ticks. Without the property
    // it is 280.
    if (const PropertyEntry* delay = FindProperty(kPropertyFallDelay))
        m_timer = Wrapped(i64{delay->intValue()} * 70);
    if (const PropertyEntry* speed = FindProperty(kPropertyFallSpeed))
        m_speedY = Fixed(speed->intValue());
    std::strcpy(m_directionText, "Down");
    CopyPropertyText(*this, kPropertyFallDirection, m_directionText, sizeof m_directionText, "CFalling");
    m_xRangeSq = SquaredProperty(*this, kPropertyXRange, m_xRangeSq);
    m_yRangeSq = SquaredProperty(*this, kPropertyYRange, m_yRangeSq);
    m_minRangeSq = SquaredProperty(*this, kPropertyMinRange, m_minRangeSq);
    m_damage = IntProperty(*this, kPropertyDamage, m_damage);
    m_hitSound = SoundProperty(*this, kPropertySound);
    m_fallSound = SoundProperty(*this, kPropertySecondSound);
    m_volume = IntProperty(*this, kPropertyVolume, m_volume);
    m_solidOK = IntProperty(*this, kPropertySolidOK, m_solidOK);
}

void CFalling::Wait(i32 index)
{
    bool start = false;
    // The timer is used only when there is no main range. The x and y ranges therefore work only
    // together with a main range of at least 1.
    if (m_rangeSq < 1) {
        start = StepWrapped(m_timer, -1) <= 0;
    } else if (PlayerInPlay()) {
        const Tplayer& player = LocalPlayer;
        const i64 dx = Pixels(player.m_x) - i64{Pixels(m_x)};
        const i64 dy = Pixels(player.m_y) - i64{Pixels(m_y)};
        const i64 d2 = SquaredDistance(dx, dy);
        // With range 100 and minimum 20, a player 50 pixels away sets it off (400 < 2500 < 10000)
        // and one 15 away does not. The second test is a box: with x range 40 and y range 250, a
        // player at dx 30, dy 200 is outside the circle but still counts. Both need d2 above the
        // minimum, so a distance of 0 never starts it.
        start = (d2 < m_rangeSq && m_minRangeSq < d2) ||
                (dx * dx < m_xRangeSq && dy * dy < m_yRangeSq && m_minRangeSq < d2);
    }
    if (start) {
        m_state = kStateFalling;
        PlayLevelSound(m_fallSound, m_x, m_y, m_volume);
    }
    DrawObject(index);
}

void CFalling::Fall(i32 index)
{
    const std::string_view direction = m_directionText;
    bool returns = false;
    if (direction == "Down") {
        // It moves before it speeds up, so the first tick uses the speed from property 92
        // unchanged.
        m_y = Wrapped(i64{m_y} + m_speedY);
        m_speedY = Wrapped(i64{m_speedY} + m_accelY);
        // The ground is probed at one point, half a frame right of and below the position, or at
        // the position itself when there is no frame.
        const i32 halfW = m_frame ? m_frame->width / 2 : 0, halfH = m_frame ? m_frame->height / 2 : 0;
        const i32 probe = IsSolidAt(Wrapped(i64{m_x} + i64{halfW} * kPixel), Wrapped(i64{m_y} + i64{halfH} * kPixel));
        if (probe == 1 && !m_solidOK) {
            m_state = kStateBroken;
        } else if (probe == -2) {
            m_state = kStateInit;
            m_y = m_startY;
        }
    } else if (direction == "Up") {
        m_y = Wrapped(i64{m_y} - m_speedY);
        m_speedY = Wrapped(i64{m_speedY} - m_accelY);
        returns = true;
    } else if (direction == "NorthEast") {
        // The diagonals ignore m_speedY and gravity: at 5 pixels a tick they cover the 400 pixels
        // to the return point in 80 ticks.
        m_x = Wrapped(i64{m_x} + 5 * kPixel);
        m_y = Wrapped(i64{m_y} - 5 * kPixel);
        returns = true;
    } else if (direction == "NorthWest") {
        m_x = Wrapped(i64{m_x} - 5 * kPixel);
        m_y = Wrapped(i64{m_y} - 5 * kPixel);
        returns = true;
    }
    if (returns && i64{m_startY} - m_y >= i64{kFallReturnPixels} * kPixel) {
        m_state = kStateInit;
        m_y = m_startY;
        if (direction != "Up")
            m_x = m_startX;
    }
    Tplayer& player = LocalPlayer;
    if (player.m_presence)
        HitPlayer(player, index);
    DrawObject(index);
}

void CFalling::HitPlayer(Tplayer& player, i32 index)
{
    // An invulnerable player is passed through, and the hazard stays whole.
    if (player.m_invulnerableTicks != 0 || ObjectsOverlap(*this, player) == 0)
        return;
    m_state = kStateBroken;
    // Any character but Pim smashes it unhurt with an attack.
    if (HasKind(player, CHARACTER_PIM) || !Player::IsAttacking(&player))
        Player::Hurt(&player, index, static_cast<i16>(m_damage));
    PlayLevelSound(m_hitSound, m_x, m_y, m_volume);
}

void CFalling::DoState(i32 index)
{
    switch (m_state) {
    case kStateInit:
        Init(index);
        break;
    case kStateArmed:
        Wait(index);
        break;
    case kStateFalling:
        Fall(index);
        break;
    case kStateBroken:
        ParticlePixelExplosion(index, 2);
        m_state = kStateInit;
        m_y = m_startY;
        break;
    case kStateLeft:
        m_health = 0;
        RemoveObject(index);
        break;
    default:
        break;
    }
}

bool CFalling::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_startY, m_rangeSq}) && GameObject::Save(recordName, file);
}

bool CFalling::Load(const std::string& recordName, File* file)
{
    // The record holds just two words, so Init fills in the rest from the properties first. The
    // read must follow it, since Init overwrites both fields.
    Init(0);
    return ReadWords(file, {&m_startY, &m_rangeSq}) && GameObject::Load(recordName, file);
}

void AIFalling(i32 index)
{
    RunDoState(index);
}
