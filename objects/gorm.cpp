/*
 * Gives a boss its own attack, hit and stomp behaviour and leaves the remaining states to
 * DoSharedBossState. Init lands it on the ground, and AttackOrWalk then chooses between attacking
 * and walking after a hit or a stomp. Most changes of state wait for an animation to end, so
 * Animate has to run on each tick of those states.
 */
#include "objects/gorm.h"

#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "engine/level_data.h"
#include "gameplay/player.h"
#include "objects/boss_steps.h"
#include "objects/object_helpers.h"

namespace {

constexpr u16 kPropertyBlinkHealth = 88;
constexpr u16 kAnimationStart = 1;
constexpr u32 kStoredFields = 6 * 4;

enum : u8 {
    STATE_RECOVER = 37,
    STATE_WAIT = 31,
};

}  // namespace

void CGorm::Init(i32 index)
{
    CVillian::Init(index);
    m_blinkHealth = IntProperty(*this, kPropertyBlinkHealth, m_blinkHealth);
    if (!SetAnimation(kAnimationStart))
        SetAnimation(ENEMY_ANIM_WALK);
    DropToGround(index);
    m_state = ENEMY_LANDED;
}

bool CGorm::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_walkParam, m_damage, m_shotSpeed, m_range, m_recheckPeriod, m_target}) &&
           GameObject::Save(recordName, file);
}

bool CGorm::Load(const std::string& recordName, File* file)
{
    if (!HoldsRecord(file, kStoredFields))
        return false;
    Init(m_index);
    ReadWords(file, {&m_walkParam, &m_damage, &m_shotSpeed, &m_range, &m_recheckPeriod, &m_target});
    return GameObject::Load(recordName, file);
}

i32 CGorm::Animate()
{
    // With a blink health of 3, it animates normally at health 4 and blinks from 3 down.
    return m_health > m_blinkHealth ? CEnemy::Animate() : AnimateBlinking();
}

void CGorm::OnStomped(Tplayer* player)
{
    // A stomp is ignored while an earlier one is still playing, so one landing cannot take health
    // twice.
    if (m_state == ENEMY_STOMPED || m_state == ENEMY_DYING)
        return;
    if (LoseHealth(player->m_attackPower)) {
        m_state = ENEMY_STOMPED;
        SetAnimation(ENEMY_ANIM_STOMPED);
    }
}

void CGorm::Engage(i32 target)
{
    // The first target is kept until m_target is -1 again.
    if (m_target == -1)
        m_target = target;
}

void CGorm::Die(i32 index)
{
    if (!AnimationEnded(Animate()))
        return;
    // The cell is fetched before CVillian::Die so that nothing of this object is used after that
    // call.
    EventCell* cell = GetEventCell();
    CVillian::Die(index);
    if (cell)
        cell->value |= kEventSpawned;
}

void CGorm::AttackOrWalk()
{
    if (FindPlayerInRange() == 0) {
        // At equal x neither test holds and it keeps its facing.
        if (LocalPlayer.m_x > m_x)
            m_facing = 1;
        else if (LocalPlayer.m_x < m_x)
            m_facing = -1;
        m_state = ENEMY_ATTACKING;
        SetAnimation(ENEMY_ANIM_ATTACK);
    } else {
        m_state = ENEMY_LANDED;
        SetAnimation(ENEMY_ANIM_WALK);
    }
}

void CGorm::Attack(i32 index)
{
    const i32 step = Animate();
    // The shot leaves once: a held last frame does not count again.
    if (step >= ANIM_STEPPED && step != ANIM_HELD && m_frameIndex == m_fireFrame)
        FireProjectile(index);
    if (!AnimationEnded(step))
        return;
    // In walk mode 3, with the player still in range, the attack starts over from frame 0 without
    // leaving the state. Otherwise it goes back to walking.
    if (FindPlayerInRange() == 0 && m_walkMode == 3) {
        SetFrame(0);
        return;
    }
    m_state = ENEMY_LANDED;
    SetAnimation(ENEMY_ANIM_WALK);
}

void CGorm::Hit()
{
    // The blow counts when the hit animation has played.
    if (!AnimationEnded(Animate()))
        return;
    // When LoseHealth returns false, the state stays as that call left it.
    if (LoseHealth(LocalPlayer.m_attackPower))
        AttackOrWalk();
}

void CGorm::DoState(i32 index)
{
    switch (m_state) {
    case ENEMY_ATTACKING:
        Attack(index);
        break;
    case ENEMY_HIT:
        Hit();
        break;
    case ENEMY_STOMPED:
        if (AnimationEnded(Animate()))
            AttackOrWalk();
        break;
    case STATE_RECOVER:
        AtAnimationEnd(*this, ENEMY_LANDED, ENEMY_ANIM_WALK);
        break;
    case STATE_WAIT:
        Wait(index);
        break;
    default:
        DoSharedBossState(*this, index);
        break;
    }
}
