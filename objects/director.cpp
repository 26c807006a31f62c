/*
 * Runs a boss who reacts to how the player moves: he walks up to a distant one, strikes one who
 * stands still, leaps when charged and may lunge at a jumper. DoState picks the step for the
 * current state; Walk chooses the next move, and the jump and attack states lead back to walking
 * when they end. Height is measured against m_groundY, which Init takes after dropping him to the
 * floor, and a hit counts only while he is above it.
 */
#include "objects/director.h"

#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/hud.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/boss_steps.h"
#include "objects/object_helpers.h"

#include <cstdlib>

namespace {

constexpr u16 kPropertySpeedFactor = 81;
constexpr i32 kNearDistance = 200;       // px
constexpr i32 kStandingSpeed = kPixel / 2;
constexpr i32 kJumpSpeed = -8 * kPixel;
constexpr i32 kQuakeTicks = 100;

enum : u8 {
    STATE_JUMP = 6,
    STATE_WAIT = 31,
    STATE_LANDED = 32,
    STATE_GLOAT = 37,
};

enum : u16 { ANIM_GLOAT = 6, ANIM_LUNGE = 15, ANIM_LEAP = 16, ANIM_LAND = 17 };

}  // namespace

bool CDirector::Save(const std::string& recordName, File* file)
{
    return SaveBossRecord(*this, recordName, file, {m_damage, m_range, m_groundY, m_target});
}

bool CDirector::Load(const std::string& recordName, File* file)
{
    return LoadBossRecord(*this, recordName, file, {&m_damage, &m_range, &m_groundY, &m_target});
}

bool CDirector::IsProtected()
{
    // The test is on the animation, not the state: a lunge shares ENEMY_ATTACKING but plays
    // ANIM_LUNGE, so it is not protected here.
    return m_animId == ENEMY_ANIM_ATTACK;
}

void CDirector::Init(i32 index)
{
    CVillian::Init(index);
    ReadBlinkHealth(*this);
    m_speedFactor = IntProperty(*this, kPropertySpeedFactor, m_speedFactor);
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
    DropToGround(index);
    SetBossHealthBar(index);
    m_groundY = m_y;
    m_energyAtAttack = PlayerEnergy();
}

void CDirector::Die(i32 index)
{
    CBoss::Die(index);
    SetBossHealthBar(0);
}

void CDirector::MoveAndFall()
{
    // A stored speed may be any value; the sums wrap as the records' do.
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_speedY = Wrapped(i64{m_speedY} + LevelGravity);
    m_y = Wrapped(i64{m_y} + m_speedY);
    if (m_y > m_groundY) {
        m_y = m_groundY;
        m_speedY = 0;
    }
}

void CDirector::StartAttack(u16 animation)
{
    FacePlayer(*this);
    m_state = ENEMY_ATTACKING;
    m_speedX = GaitTimes(*this, m_speedFactor);
    m_energyAtAttack = PlayerEnergy();
    SetAnimation(animation);
}

void CDirector::Walk(i32)
{
    Animate();
    const Tplayer& p = LocalPlayer;
    const i64 forward = i64{p.m_facing} * p.m_speedX;  // the player's speed toward where he looks
    if (!p.m_airborne) {
        if (std::abs(PixelsAcrossToPlayer(*this)) >= kNearDistance) {
            FacePlayer(*this);
            m_speedX = GaitTimes(*this, 1);
            MoveAndFall();
        } else if (forward < kStandingSpeed) {
            StartAttack(ENEMY_ANIM_ATTACK);
        } else if ((i64{m_x} - p.m_x) * p.m_speedX > 0) {
            // The product is positive when the player runs toward him: boss at 300, player at 200
            // moving at +2 gives 200. A player running away matches no branch, and the boss holds
            // his place.
            FacePlayer(*this);
            m_speedY = kJumpSpeed;
            m_state = STATE_JUMP;
            m_speedX = GaitTimes(*this, m_speedFactor);
            SetAnimation(ANIM_LEAP);
        }
        return;
    }
    const bool coming = (m_x > p.m_x && p.m_speedX > 0) || (m_x < p.m_x && p.m_speedX < 0);
    if (coming) {
        FacePlayer(*this);
        m_facing = static_cast<i8>(-m_facing);
        m_speedX = GaitTimes(*this, m_speedFactor);
        // He has just turned his back and taken the faster gait; a player whose forward speed
        // exceeds that gait makes him turn round and lunge instead.
        if (forward > std::abs(i64{m_speedX}))
            StartAttack(ANIM_LUNGE);
    } else {
        FacePlayer(*this);
        m_speedX = GaitTimes(*this, 1);
    }
    MoveAndFall();
}

void CDirector::Jump()
{
    Animate();
    // The move uses the speed from before this tick's gravity, so the first tick rises by the full
    // 8 pixels of kJumpSpeed.
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    m_speedY = Wrapped(i64{m_speedY} + LevelGravity);
    if (m_y <= m_groundY)
        return;
    m_y = m_groundY;
    m_speedX = m_speedY = 0;
    m_state = STATE_LANDED;
    SetAnimation(ANIM_LAND);
    LocalPlayer.ShakeTicks = kQuakeTicks;
}

bool CDirector::StrikeReaches() const
{
    if (TouchesPlayer(*this))
        return true;
    const AnimFrame* mine = m_frame;
    const AnimFrame* theirs = LocalPlayer.m_frame;
    if (!mine || !theirs)
        return false;
    // The reach is measured from his leading edge: at x 100, facing 1 with a frame 80 wide, the
    // edge is at 140, and a player 30 wide is reached while his x is less than 30 pixels from it.
    const i64 front = i64{m_x} + i64{m_facing} * Fixed(mine->width / 2);
    return std::abs(front - LocalPlayer.m_x) < i64{Fixed(theirs->width)} &&
           std::abs(i64{m_y} - LocalPlayer.m_y) < i64{Fixed(theirs->height)};
}

void CDirector::Attack()
{
    FacePlayer(*this);
    const i32 step = Animate();
    if (AnimationEnded(step)) {
        // Energy 5 at the start of the attack and 4 now means a blow landed, so he gloats; equal
        // or higher energy sends him back to walking.
        if (PlayerEnergy() >= m_energyAtAttack) {
            m_state = ENEMY_LANDED;
            SetAnimation(ENEMY_ANIM_WALK);
        } else {
            m_state = STATE_GLOAT;
            SetAnimation(ANIM_GLOAT);
        }
        // Hit accepts a blow only in the air and leaves m_y as it was, and the stomped state then
        // leads here, so this puts him back on the ground.
        m_y = m_groundY;
    }
    if (step < ANIM_STEPPED)
        return;
    if (StrikeReaches())
        PushOrHurt(*this, &LocalPlayer);
    m_x = Wrapped(i64{m_x} + i64{m_facing} * Fixed(m_speedFactor));
}

void CDirector::Wait(i32)
{
    Animate();
    Animate();
    // A nonzero result means the player is still out of range, so he keeps waiting until it
    // becomes 0.
    if (IsNearPlayer(m_index, m_range) != 0)
        return;
    m_target = 0;
    FacePlayer(*this);
    m_state = ENEMY_ATTACKING;
}

void CDirector::Hit()
{
    if (!m_open || m_y >= m_groundY) {
        m_state = m_prevState;
        return;
    }
    m_open = 0;
    m_health = static_cast<i16>(m_health - LocalPlayer.m_attackPower);
    if (m_health > 0) {
        m_state = ENEMY_STOMPED;
        SetAnimation(ENEMY_ANIM_STOMPED);
        return;
    }
    FacePlayer(*this);
    m_health = 0;
    m_state = ENEMY_DYING;
    SetAnimation(ENEMY_ANIM_DEATH);
}

void CDirector::DoState(i32 index)
{
    // ENEMY_HIT is left out so that m_prevState keeps the state the blow interrupted. If it were
    // recorded too, a refused hit would restore ENEMY_HIT and he would never leave it.
    if (m_state != ENEMY_HIT) {
        m_prevState = m_state;
        m_open = m_state != ENEMY_ATTACKING && m_state != ENEMY_STOMPED && m_state != STATE_LANDED;
    }
    switch (m_state) {
    case STATE_JUMP:
        Jump();
        break;
    case STATE_LANDED:
        AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK);
        break;
    case ENEMY_ATTACKING:
        Attack();
        break;
    case ENEMY_STOMPED:
        AtAnimationEnd(*this, ENEMY_ATTACKING, ENEMY_ANIM_ATTACK);
        break;
    case STATE_GLOAT:
        if (AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK))
            m_target = -1;
        break;
    case STATE_WAIT:
        Wait(index);
        break;
    case ENEMY_HIT:
        Hit();
        break;
    default:
        // Any state it does not know takes it out of the area.
        if (!DoSharedBossState(*this, index))
            Deactivate(index);
        break;
    }
}
