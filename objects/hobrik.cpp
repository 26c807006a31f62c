/*
 * Runs a boss that walks, throws, jumps, charges and can be hurt while stunned. DoState is the
 * tick: it notes whether the boss is open to blows, checks the player's energy, counts the timers
 * down, clears m_speedX, runs the step for m_state and then applies speed and gravity. Walk
 * chooses the attacks, and their steps lead back to it directly or through a wait, a stun or a
 * gloat. Steps set m_speedX and m_speedY and leave the moving to DoState.
 */
#include "objects/hobrik.h"

#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/hud.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/boss_steps.h"
#include "objects/debris.h"
#include "objects/object_helpers.h"

#include <cstdlib>

namespace {

// The arena, in pixels of the level.
constexpr i32 kArenaLeft = 380;
constexpr i32 kArenaRight = 1160;
// The boss backs away from the player only within these limits, 20 px inside the walls, and stops
// to wait beyond them.
constexpr i32 kBackOffLeft = 400;
constexpr i32 kBackOffRight = 1140;
// These targets lie 5 px beyond the walls at 380 and 1160, so a charge begun by WindUp meets the
// wall test in Charge before it gets to its target.
constexpr i32 kChargeLeft = 375;
constexpr i32 kChargeRight = 1165;
// The wall it hits sets the length of the stun: the right one leaves it open four times as long as
// the left.
constexpr i32 kLeftStun = 50;    // ticks
constexpr i32 kRightStun = 200;
constexpr i32 kQuakeTicks = 100;
constexpr i32 kChargeNear = 150; // px across
constexpr i32 kChargeFar = 300;
constexpr i32 kBrickSpread = 150;
constexpr i32 kShotSpeed = 5 * kPixel;
constexpr i32 kJumpSpeed = -5 * kPixel;
constexpr i32 kShotDamage = 2;
constexpr i32 kMostHits = 4;

constexpr const char* kPencil = "SetsD\\Pencil";
constexpr const char* kBrick = "setsd\\brick_projectile";

enum : u8 {
    STATE_INIT = 0,
    STATE_PENCILS = 2,
    STATE_DEACTIVATE = OBJECT_LEFT_AREA,
    STATE_BRICKS = 6,
    STATE_SHAKEN = 7,
    STATE_WIND_UP = 24,
    STATE_CHARGED = 25,
    STATE_WAIT = 31,
    STATE_GLOAT = 37,
};

enum : u16 {
    ANIM_STAND = 1,
    ANIM_GLOAT = 6,
    ANIM_CRASH = 15,
    ANIM_CROUCH = 16,
    ANIM_THROW = 19,
};

bool inArena(i32 xPixels)
{
    return xPixels > kArenaLeft && xPixels < kArenaRight;
}

}  // namespace

bool CHobrik::Save(const std::string& recordName, File* file)
{
    return SaveBossRecord(*this, recordName, file,
                          {m_damage, m_range, m_target, m_shotSpeed, m_chargeTargetX, m_stunTicks, m_cooldown,
                           m_hitCount});
}

bool CHobrik::Load(const std::string& recordName, File* file)
{
    return LoadBossRecord(*this, recordName, file,
                          {&m_damage, &m_range, &m_target, &m_shotSpeed, &m_chargeTargetX, &m_stunTicks, &m_cooldown,
                           &m_hitCount});
}

bool CHobrik::IsProtected()
{
    // The test goes by animation, not by state: it covers the crouch before a charge, the charge
    // itself and the crash after it.
    return m_animId == ENEMY_ANIM_ATTACK || m_animId == ANIM_CRASH || m_animId == ANIM_CROUCH;
}

void CHobrik::Init(i32 index)
{
    CVillian::Init(index);
    ReadBlinkHealth(*this);
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
    DropToGround(index);
    // This must follow DropToGround: the height becomes the floor that DoState clamps to and that
    // Bricks takes as the landing.
    m_groundY = m_y;
    m_playerEnergy = PlayerEnergy();
    SetBossHealthBar(index);
}

void CHobrik::Deactivate(i32 index)
{
    SetBossHealthBar(0);
    RememberHealth(m_health);
    RemoveObject(index);
}

void CHobrik::Die(i32 index)
{
    CBoss::Die(index);
    SetBossHealthBar(0);
}

i32 CHobrik::FindPlayerInRange()
{
    if (!PlayerInPlay())
        return -1;
    const i64 across = PixelsAcrossToPlayer(*this);
    const i64 down = std::abs((i64{LocalPlayer.m_y} - m_y) / kPixel);
    // Without a frame the allowance is 0, so the player must then be on the same pixel row.
    const i32 halfHeight = m_frame ? m_frame->height / 2 : 0;
    return across * across <= m_range && down <= halfHeight ? 0 : -1;
}

GameObject* CHobrik::Throw(const char* name, i32 x, i32 y, i32 speedX, i32 speedY, bool gravity)
{
    // The cast gives null both when no object was made and when it is not a CProjectile; the
    // callers ignore the result, so an attack goes on without its shot.
    auto* shot = dynamic_cast<CProjectile*>(CreateProjectile(name, m_index, x, y));
    if (!shot)
        return nullptr;
    shot->m_speedX = speedX;
    shot->m_speedY = speedY;
    shot->m_damage = kShotDamage;
    shot->m_throughWalls = m_shotThroughWalls;
    if (!gravity)
        shot->m_gravity = 0;
    return shot;
}

void CHobrik::Wait(i32)
{
    FacePlayer(*this);
    Animate();
    if (LocalPlayer.m_invulnerableTicks == 0 && m_cooldown == 0 && inArena(Pixels(LocalPlayer.m_x))) {
        m_state = ENEMY_LANDED;
        SetAnimation(ENEMY_ANIM_WALK);
    }
}

void CHobrik::Walk(i32)
{
    Animate();
    const Tplayer& p = LocalPlayer;
    if (p.m_invulnerableTicks != 0 || m_cooldown != 0) {
        const i32 x = Pixels(m_x);
        // While the cooldown runs or the player cannot be hurt, the boss turns its back on him and
        // walks off; at the edge it faces him again and waits.
        if (x >= kBackOffLeft && x <= kBackOffRight) {
            FacePlayer(*this);
            m_facing = static_cast<i8>(-m_facing);
            m_speedX = GaitSpeed(m_frameIndex) * m_facing;
        } else {
            FacePlayer(*this);
            m_state = STATE_WAIT;
            SetAnimation(ANIM_STAND);
        }
        return;
    }
    FacePlayer(*this);
    if (!inArena(Pixels(p.m_x))) {
        m_state = STATE_WAIT;
        SetAnimation(ANIM_STAND);
        return;
    }
    const i32 across = std::abs(PixelsAcrossToPlayer(*this));
    // y grows downwards, so the player must stand lower than the boss, and more than 150 but less
    // than 300 px away. A charge sets no cooldown.
    if (p.m_y > m_y && across > kChargeNear && across < kChargeFar) {
        m_state = STATE_WIND_UP;
        SetAnimation(ANIM_CROUCH);
        return;
    }
    // The pause shrinks as health falls: 150 ticks at health 500, 120 at 200 and 101 at 10.
    m_cooldown = 150 - (500 - m_health) / 10;
    // A player standing still has both speeds at 0, fails this test and gets the bricks.
    if (std::abs(i64{p.m_speedX}) > std::abs(i64{p.m_speedY})) {
        m_state = STATE_PENCILS;
        SetAnimation(ANIM_THROW);
    } else {
        // DoState moves the boss later in this same tick, so Bricks starts with it off the ground
        // and can take a return to m_groundY as the landing.
        m_speedY = kJumpSpeed;
        m_speedX = 0;
        m_state = STATE_BRICKS;
        SetAnimation(ANIM_STAND);
    }
}

void CHobrik::Pencils()
{
    if (!AnimationEnded(Animate()))
        return;
    if (const AnimFrame* frame = m_frame) {
        const i32 x = Wrapped(i64{m_x} + Fixed((frame->origin.x - frame->ref3.x) * m_facing));
        const i32 y = Wrapped(i64{m_y} + Fixed(frame->origin.y - frame->ref3.y));
        // One pencil flies level and the other rises at 45 degrees, as its two speeds are equal;
        // gravity is off for both.
        Throw(kPencil, x, y, m_facing * kShotSpeed, 0, false);
        Throw(kPencil, x, y, m_facing * kShotSpeed, -kShotSpeed, false);
    }
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
}

void CHobrik::Bricks()
{
    Animate();
    if (m_y < m_groundY)
        return;
    m_speedX = m_speedY = 0;
    LocalPlayer.ShakeTicks = kQuakeTicks;
    const i32 p = LocalPlayer.m_x;
    // The bricks start at the top of the level, one above the player and one 150 px to either
    // side, so stepping aside a little clears the middle one.
    for (i32 offset : {0, -kBrickSpread, kBrickSpread})
        Throw(kBrick, Wrapped(i64{p} + Fixed(offset)), 0, 0, 0, true);
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
}

void CHobrik::WindUp()
{
    // The count of blows starts again with each charge, which gives every stun that follows its
    // own four.
    m_hitCount = 0;
    if (!AnimationEnded(Animate()))
        return;
    m_chargeTargetX = Fixed(m_facing < 0 ? kChargeLeft : kChargeRight);
    m_state = ENEMY_ATTACKING;
    SetAnimation(ENEMY_ANIM_ATTACK);
}

void CHobrik::HitWall(i32 x, i32 ticks)
{
    m_x = Fixed(x);
    m_speedX = 0;
    m_stunTicks = ticks;
    // m_open is worked out at the start of DoState, so blows count from the next tick on.
    m_state = ENEMY_STOMPED;
    LocalPlayer.ShakeTicks = kQuakeTicks;
    SetAnimation(ENEMY_ANIM_STOMPED);
}

void CHobrik::Charge()
{
    m_speedX = GaitTimes(*this, m_shotSpeed);
    Animate();
    if (TouchesPlayer(*this)) {
        m_speedX = 0;
        HurtPlayer(&LocalPlayer);
        m_state = STATE_CHARGED;
        SetAnimation(ANIM_CRASH);
        return;
    }
    const i32 x = Pixels(m_x);
    if (x < kArenaLeft) {
        HitWall(kArenaLeft, kLeftStun);
        return;
    }
    if (x > kArenaRight) {
        HitWall(kArenaRight, kRightStun);
        return;
    }
    if ((m_facing > 0 && m_x > m_chargeTargetX) || (m_facing < 0 && m_x < m_chargeTargetX)) {
        m_state = STATE_CHARGED;
        SetAnimation(ANIM_CRASH);
    }
}

void CHobrik::Stunned()
{
    if (!AnimationEnded(Animate()))
        return;
    // The stun is checked only when the animation ends, so it lasts for whole plays of it and may
    // outlive m_stunTicks.
    if (m_stunTicks == 0) {
        m_state = ENEMY_LANDED;
        SetAnimation(ENEMY_ANIM_WALK);
    } else {
        // The daze plays again.
        SetAnimation(ENEMY_ANIM_STOMPED);
        SetFrame(0);
    }
}

void CHobrik::Hit()
{
    Animate();
    // DoState leaves m_open alone in the hit state, so it still tells whether the boss was stunned
    // when the blow fell. Clearing it makes one blow count once.
    if (m_open && m_hitCount < kMostHits) {
        m_open = 0;
        m_health = static_cast<i16>(m_health - LocalPlayer.m_attackPower);
        // The fourth blow ends the stun early: with m_stunTicks at 0 the shaken state goes on to
        // the wait instead of back to the stun.
        if (++m_hitCount == kMostHits)
            m_stunTicks = 0;
        FacePlayer(*this);
        if (m_health <= 0) {
            m_health = 0;
            m_state = ENEMY_DYING;
            SetAnimation(ENEMY_ANIM_DEATH);
        } else {
            m_state = STATE_SHAKEN;
            SetAnimation(ENEMY_ANIM_HIT);
        }
        return;
    }
    if (m_stunTicks) {
        m_state = ENEMY_STOMPED;
        SetAnimation(ENEMY_ANIM_STOMPED);
    } else {
        m_state = STATE_GLOAT;
        SetAnimation(ANIM_GLOAT);
    }
}

void CHobrik::DoState(i32 index)
{
    // In the hit state the flag must keep its last value, or Hit would find the boss closed and
    // drop the blow.
    if (m_state != ENEMY_HIT) {
        m_open = m_state == ENEMY_STOMPED;
        if (m_open)
            m_prevState = ENEMY_STOMPED;
    }
    // A boss already beaten no longer gloats.
    if (PlayerEnergy() < m_playerEnergy && m_state != ENEMY_DYING) {
        // The mark moves down only, so one loss brings one gloat. With the mark at 5, a drop to 4
        // sets it off and later ticks at 4 do not.
        m_playerEnergy = PlayerEnergy();
        m_state = STATE_GLOAT;
        SetAnimation(ANIM_GLOAT);
    }
    if (m_cooldown > 0)
        --m_cooldown;
    if (m_stunTicks > 0)
        --m_stunTicks;
    m_speedX = 0;

    switch (m_state) {
    case STATE_INIT:
        Init(index);
        break;
    case ENEMY_LANDED:
        Walk(index);
        break;
    case STATE_WAIT:
        Wait(index);
        break;
    case STATE_PENCILS:
        Pencils();
        break;
    case STATE_BRICKS:
        Bricks();
        break;
    case STATE_WIND_UP:
        WindUp();
        break;
    case ENEMY_ATTACKING:
        Charge();
        break;
    case STATE_CHARGED:
    case STATE_GLOAT:
        AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK);
        break;
    case ENEMY_STOMPED:
        Stunned();
        break;
    case ENEMY_HIT:
        Hit();
        break;
    case STATE_SHAKEN:
        if (AnimationEnded(Animate())) {
            if (m_stunTicks == 0) {
                m_state = STATE_WAIT;
                SetAnimation(ANIM_STAND);
            } else {
                m_state = ENEMY_STOMPED;
                SetAnimation(ENEMY_ANIM_STOMPED);
            }
        }
        break;
    case ENEMY_DYING:
        // Dying and leaving return at once, so neither the speed nor the gravity below is applied
        // to them.
        Die(index);
        return;
    case STATE_DEACTIVATE:
        Deactivate(index);
        return;
    default:
        Animate();
        break;
    }
    m_x = Wrapped(i64{m_x} + m_speedX);
    // Gravity is added while standing too; the clamp below undoes it each tick and zeroes the
    // speed so that it cannot build up.
    m_speedY = Wrapped(i64{m_speedY} + LevelGravity);
    m_y = Wrapped(i64{m_y} + m_speedY);
    if (m_y > m_groundY) {
        m_y = m_groundY;
        m_speedY = 0;
    }
}
