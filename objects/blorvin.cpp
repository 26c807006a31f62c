/*
 * Runs a boss that walks, waits, swallows the player on touch and is hurt by blows from behind.
 * Walk moves it until it faces away from the player, and Wait then turns it round. Collide starts
 * a swallow that Swallow carries through two animations before ReleasePlayer undoes the hold.
 * While m_holdsPlayer is set the player is hidden and can't act, so every way out of the fight
 * must pass through ReleasePlayer.
 */
#include "objects/blorvin.h"

#include "gameplay/collision.h"
#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "objects/boss_steps.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

namespace {

constexpr i32 kWaitTicks = 100;
constexpr i32 kHoldTicks = 280;

enum : u8 {
    STATE_IDLE = 1,
    STATE_WAIT = 31,
    STATE_RECOVER = 37,
};

enum : u16 {
    ANIM_START = 1,
    ANIM_SPIT = 2,
    ANIM_WAIT = 6,
    ANIM_GULP = 16,
    ANIM_FIRST_HURT = 25,
    ANIM_HURT = 26,
};

RateLimitedLog illegalStateLog;

}  // namespace

bool CBlorvin::Save(const std::string& recordName, File* file)
{
    return SaveBossRecord(*this, recordName, file, {m_damage, m_target, m_hitCount, m_waitTimer});
}

bool CBlorvin::Load(const std::string& recordName, File* file)
{
    return LoadBossRecord(*this, recordName, file, {&m_damage, &m_target, &m_hitCount, &m_waitTimer});
}

bool CBlorvin::IsProtected()
{
    // Protection follows the animation and not the state, so it covers both halves of the swallow.
    return m_animId == ANIM_SPIT || m_animId == ANIM_GULP;
}

void CBlorvin::Init(i32 index)
{
    CVillian::Init(index);
    // Set after the base Init so that a range given there doesn't stay.
    m_range = 0;
    ReadBlinkHealth(*this);
    DropToGround(index);
    SetBossHealthBar(index);
    // ENEMY_LANDED is the walking state: DoSharedBossState calls Walk for it.
    m_state = ENEMY_LANDED;
    SetAnimation(ANIM_START);
}

void CBlorvin::Walk(i32)
{
    const i32 p = LocalPlayer.m_x;
    // At x 500 with the player at 300, facing 1 is away from him and starts the wait. The step
    // below is still made on that tick. At equal x it walks on.
    if ((m_x > p && m_facing > 0) || (m_x < p && m_facing < 0)) {
        m_state = STATE_WAIT;
        m_waitTimer = kWaitTicks;
        SetAnimation(ANIM_WAIT);
    }
    StepWrapped(m_timer, 1);
    // The speed depends on the animation frame, so the step is made before Animate moves to the
    // next one.
    m_speedX = GaitSpeed(m_frameIndex) * m_facing;
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    Animate();
}

void CBlorvin::Wait(i32)
{
    StepWrapped(m_waitTimer, -1);
    // All three must hold on one tick, so the wait lasts at least its timer and then runs on to
    // the end of an animation. With the player at the same x there is no side to turn to.
    if (!AnimationEnded(Animate()) || m_waitTimer > 0 || LocalPlayer.m_x == m_x)
        return;
    FacePlayer(*this);
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
}

void CBlorvin::Collide(Tplayer* player, bool)
{
    Animate();
    // -1 means no target; with one, a touch just animates.
    if (m_target != -1)
        return;
    m_state = ENEMY_ATTACKING;
    SetAnimation(ANIM_GULP);
    // 0 hides the player and -1, in ReleasePlayer, shows him again.
    HiddenPlayerViewport = 0;
    player->m_speedY = 0;
    player->m_pushTicks = kHoldTicks;
    m_holdsPlayer = true;
    FacePlayer(*this);
}

void CBlorvin::ReleasePlayer()
{
    LocalPlayer.m_pushTicks = 0;
    LocalPlayer.m_speedY = 0;
    HiddenPlayerViewport = -1;
    m_holdsPlayer = false;
}

void CBlorvin::Swallow()
{
    StepWrapped(m_waitTimer, -1);
    if (!AnimationEnded(Animate()))
        return;
    // The gulp is followed by the spit, and the player is freed at the end of the second
    // animation.
    if (m_animId == ANIM_GULP) {
        SetAnimation(ANIM_SPIT);
        return;
    }
    ReleasePlayer();
    m_target = -1;
    m_state = ENEMY_STOMPED;
    SetAnimation(ANIM_WAIT);
}

void CBlorvin::Hit()
{
    // Only a blow in its back while it stands waiting counts.
    if (LocalPlayer.m_facing != m_facing || m_waitTimer < 1) {
        m_state = STATE_WAIT;
        return;
    }
    const i32 step = Animate();
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    if (!AnimationEnded(step))
        return;
    StepWrapped(m_hitCount, 1);
    // The damage is taken once, on the tick the animation ends.
    m_health = static_cast<i16>(m_health - LocalPlayer.m_attackPower);
    if (m_health <= 0) {
        m_health = 0;
        m_state = ENEMY_DYING;
        FacePlayer(*this);
        SetAnimation(ENEMY_ANIM_DEATH);
        return;
    }
    m_state = STATE_WAIT;
    SetAnimation(m_hitCount == 1 ? ANIM_FIRST_HURT : ANIM_HURT);
}

void CBlorvin::Remove()
{
    // Done before the base call, since afterwards nothing would be left to show the player again.
    if (m_holdsPlayer)
        ReleasePlayer();
    CBoss::Remove();
}

void CBlorvin::Die(i32 index)
{
    // Die is called on each dying tick; the flag makes the release happen once.
    if (m_holdsPlayer)
        ReleasePlayer();
    CBoss::Die(index);
    SetBossHealthBar(0);
}

void CBlorvin::DoState(i32 index)
{
    switch (m_state) {
    case STATE_WAIT:
        Wait(index);
        break;
    case ENEMY_ATTACKING:
        Swallow();
        break;
    case ENEMY_STOMPED:
        AtAnimationEnd(*this, STATE_WAIT, ANIM_WAIT);
        break;
    case STATE_RECOVER:
        AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK);
        break;
    case ENEMY_HIT:
        Hit();
        break;
    case STATE_IDLE:
        break;
    default:
        // States not handled above go to the shared steps, and one unknown there too is logged at
        // a limited rate.
        if (!DoSharedBossState(*this, index) && illegalStateLog.Due())
            logPrintf("CBlorvin::DoState: illegal state=%d", m_state);
        break;
    }
}
