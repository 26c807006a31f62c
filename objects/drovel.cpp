#include "objects/drovel.h"

#include "gameplay/collision.h"
#include "gameplay/hud.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/boss_steps.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

#include <cstdlib>

namespace {

constexpr u16 kPropertySpeedFactor = 81;
constexpr i32 kChaseTicks = 100;
constexpr i32 kWindUpDistance = 200;  // px
constexpr i32 kFleeDistance = 350;
constexpr i32 kBackOffDistance = 300;

enum : u8 {
    STATE_WIND_UP = 2,
    STATE_BACK_OFF = 6,
    STATE_TURN = 16,
    STATE_WAIT = 31,
    STATE_RECOVER = 37,
};

enum : u16 {
    ANIM_START = 1,
    ANIM_WIND_UP = 4,
    ANIM_RECOVER = 6,
    ANIM_CHARGE = 15,
    ANIM_GRIN = 16,
    ANIM_BACK_OFF = 32,
};

// The vulnerability is written when it changes, and the chase timer at
// most once a second, rather than on every tick.
RateLimitedLog chaseTimerLog;

void face(GameObject& object, i32 direction)
{
    object.m_facing = static_cast<i8>(direction);
}

void move(GameObject& object)
{
    object.m_x = Wrapped(i64{object.m_x} + object.m_speedX);
    object.m_y = Wrapped(i64{object.m_y} + object.m_speedY);
}

}  // namespace

bool CMadDrovel::Save(const std::string& recordName, File* file)
{
    return SaveBossRecord(*this, recordName, file, {m_damage, m_target, m_chaseTimer, m_fleeAnchor});
}

bool CMadDrovel::Load(const std::string& recordName, File* file)
{
    return LoadBossRecord(*this, recordName, file, {&m_damage, &m_target, &m_chaseTimer, &m_fleeAnchor});
}

bool CMadDrovel::IsProtected()
{
    return m_animId == ENEMY_ANIM_ATTACK || m_animId == ANIM_CHARGE || m_animId == ANIM_GRIN;
}

void CMadDrovel::Init(i32 index)
{
    CVillian::Init(index);
    ReadBlinkHealth(*this);
    DropToGround(index);
    m_speedFactor = IntProperty(*this, kPropertySpeedFactor, m_speedFactor);
    SetBossHealthBar(index);
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
}

void CMadDrovel::Deactivate(i32 index)
{
    RememberHealth(0);
    RemoveObject(index);
}

void CMadDrovel::RunAway()
{
    face(*this, PixelsAcrossToPlayer(*this) > 0 ? -1 : 1);
    m_speedX = GaitTimes(*this, m_speedFactor);
    move(*this);
}

void CMadDrovel::Walk(i32)
{
    Animate();
    const i32 across = PixelsAcrossToPlayer(*this);  // player minus boss
    const Tplayer& p = LocalPlayer;
    const bool facedByPlayer = (across < 0 && p.m_facing > 0) || (across >= 0 && p.m_facing < 0);
    if (p.m_anvilCooldown && facedByPlayer) {
        if (m_fleeAnchor == 0)
            m_fleeAnchor = p.m_x;
        if (std::abs(across) < kFleeDistance) {
            face(*this, across > 0 ? -1 : 1);
            m_speedX = GaitTimes(*this, m_speedFactor);
        } else {
            // Far enough: it turns to watch him and keeps the speed it had.
            FacePlayer(*this);
        }
    } else if (std::abs(across) < kWindUpDistance) {
        m_fleeAnchor = 0;
        FacePlayer(*this);
        m_state = STATE_WIND_UP;
        SetAnimation(ANIM_WIND_UP);
    } else {
        FacePlayer(*this);
        m_speedX = GaitTimes(*this, 1);
    }
    move(*this);
}

void CMadDrovel::WindUp()
{
    FacePlayer(*this);
    if (!AnimationEnded(Animate()))
        return;
    m_state = ENEMY_ATTACKING;
    m_chaseTimer = kChaseTicks;
    SetAnimation(ENEMY_ANIM_ATTACK);
}

void CMadDrovel::Chase()
{
    FacePlayer(*this);
    Animate();
    if (TouchesPlayer(*this)) {
        m_speedX = 0;
        PushOrHurt(*this, &LocalPlayer);
        m_state = STATE_BACK_OFF;
        return;
    }
    if (m_chaseTimer > 0)
        --m_chaseTimer;
    if (chaseTimerLog.Due())
        logPrintf("timer=%d\n", m_chaseTimer);
    if (m_chaseTimer > 0) {
        FacePlayer(*this);
        m_speedX = GaitTimes(*this, m_speedFactor);
        move(*this);
    } else if (std::abs(PixelsAcrossToPlayer(*this)) < kBackOffDistance) {
        RunAway();
    } else {
        FacePlayer(*this);
        m_state = ENEMY_LANDED;
        SetAnimation(ENEMY_ANIM_WALK);
    }
}

void CMadDrovel::BackOff()
{
    if (std::abs(PixelsAcrossToPlayer(*this)) < kBackOffDistance) {
        RunAway();
        Animate();
        return;
    }
    FacePlayer(*this);
    m_state = STATE_RECOVER;
    SetAnimation(ANIM_BACK_OFF);
    Animate();
}

void CMadDrovel::Hit()
{
    if (!m_vulnerable) {
        m_state = m_prevState;
        Animate();
        return;
    }
    m_health = static_cast<i16>(m_health - LocalPlayer.m_attackPower);
    if (m_health > 0) {
        m_state = ENEMY_STOMPED;
        SetAnimation(ENEMY_ANIM_STOMPED);
        return;
    }
    m_health = 0;
    FacePlayer(*this);
    m_state = ENEMY_DYING;
    SetAnimation(ENEMY_ANIM_DEATH);
}

void CMadDrovel::DoState(i32 index)
{
    if (m_state != ENEMY_HIT) {
        m_prevState = m_state;
        const i32 vulnerable =
            m_state != ENEMY_STOMPED && m_state != ENEMY_ATTACKING && m_state != STATE_WIND_UP ? 1 : 0;
        if (vulnerable != m_vulnerable)
            logPrintf(vulnerable ? "VULNERABLE\n" : "NOT VULNERABLE\n");
        m_vulnerable = vulnerable;
    }
    switch (m_state) {
    case STATE_WIND_UP:
        WindUp();
        break;
    case ENEMY_ATTACKING:
        Chase();
        break;
    case STATE_BACK_OFF:
        BackOff();
        break;
    case STATE_RECOVER:
        if (AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK))
            m_target = -1;
        break;
    case ENEMY_HIT:
        Hit();
        break;
    case ENEMY_STOMPED:
        AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK);
        break;
    case STATE_TURN:
    case STATE_WAIT:
        FacePlayer(*this);
        Animate();
        break;
    default:
        DoSharedBossState(*this, index);
        break;
    }
}

bool CParkaDrovel::Save(const std::string& recordName, File* file)
{
    return SaveBossRecord(*this, recordName, file, {m_damage, m_target});
}

bool CParkaDrovel::Load(const std::string& recordName, File* file)
{
    return LoadBossRecord(*this, recordName, file, {&m_damage, &m_target});
}

bool CParkaDrovel::IsProtected()
{
    return m_animId == ENEMY_ANIM_ATTACK;
}

void CParkaDrovel::Init(i32 index)
{
    CVillian::Init(index);
    ReadBlinkHealth(*this);
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
    DropToGround(index);
}

void CParkaDrovel::Deactivate(i32 index)
{
    RememberHealth(0);
    RemoveObject(index);
}

void CParkaDrovel::Walk(i32 index)
{
    Animate();
    m_speedX = GaitSpeed(m_frameIndex) * m_facing;
    WalkPhysics(index);
    if (FindPlayerInRange() != 0)
        return;
    m_target = 0;
    m_state = ENEMY_ATTACKING;
    SetAnimation(ENEMY_ANIM_ATTACK);
}

void CParkaDrovel::Throw(i32 index)
{
    FacePlayer(*this);
    const i32 step = Animate();
    if (step >= ANIM_STEPPED && m_frameIndex == m_fireFrame)
        FireProjectile(index);
    if (AnimationEnded(step)) {
        m_state = STATE_RECOVER;
        SetAnimation(ANIM_RECOVER);
    }
}

void CParkaDrovel::DoState(i32 index)
{
    switch (m_state) {
    case ENEMY_ATTACKING:
        Throw(index);
        break;
    case STATE_RECOVER:
        if (AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK))
            m_target = -1;
        break;
    case ENEMY_HIT:
        if (AnimationEnded(Animate()) && LoseHealth(LocalPlayer.m_attackPower)) {
            m_state = ENEMY_STOMPED;
            SetAnimation(ENEMY_ANIM_STOMPED);
        }
        break;
    case ENEMY_STOMPED:
        AtAnimationEnd(*this, ENEMY_LANDED, ANIM_START);
        break;
    default:
        DoSharedBossState(*this, index);
        break;
    }
}
