/*
 * Steps a villain through its states, one DoState call at a time. Init leaves it perched, and Wait
 * runs in that state until Engage accepts a target and starts the drop. Fall and Walk come from
 * the base class and work on the shared ENEMY_ states, while Throw handles the attack here and
 * hands back to walking.
 */
#include "objects/monkey.h"

#include "engine/sprite_library.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "objects/object_helpers.h"

#include <cstdlib>

namespace {

// Five 4-byte words, 20 bytes; the lists in Save and Load must keep this count and the same order.
constexpr u32 kStoredFields = 5 * 4;
constexpr i32 kLandingReach = 20;  // pixels between his feet and its top

enum : u8 {
    STATE_FALL = 19,
    STATE_PERCHED = 31,
};

enum : u16 { ANIM_DROP = 8, ANIM_PERCHED = 24 };

}  // namespace

void CMonkey::Init(i32 index)
{
    CVillian::Init(index);
    m_state = STATE_PERCHED;
    SetAnimation(ANIM_PERCHED);
}

bool CMonkey::Save(const std::string& recordName, File* file)
{
    return WriteWords(file, {m_damage, m_shotSpeed, m_range, m_recheckPeriod, m_target}) &&
           GameObject::Save(recordName, file);
}

bool CMonkey::Load(const std::string& recordName, File* file)
{
    if (!HoldsRecord(file, kStoredFields))
        return false;
    Init(m_index);
    ReadWords(file, {&m_damage, &m_shotSpeed, &m_range, &m_recheckPeriod, &m_target});
    return GameObject::Load(recordName, file);
}

void CMonkey::Engage(i32 target)
{
    // Only a target still at -1 can be replaced, so later calls change neither the target nor the
    // state.
    if (m_target == target || m_target != -1)
        return;
    m_target = target;
    if (m_state == STATE_PERCHED) {
        m_state = STATE_FALL;
        SetAnimation(ANIM_DROP);
        m_facing = FacingToward(m_x, LocalPlayer.m_x, m_facing);
    }
}

void CMonkey::OnJumpedOn(Tplayer* player)
{
    i32 playerX, playerY, monkeyX, monkeyY;
    GetObjectHotspot(player, 0, &playerX, &playerY);
    GetObjectHotspot(this, 3, &monkeyX, &monkeyY);
    // The gap counts in whole pixels and in either direction: 19 is a hit, 20 pushes the player
    // away.
    if (std::abs((i64{playerY} - monkeyY) / kPixel) < kLandingReach)
        OnHit(player);
    else
        PushPlayer(player);
}

void CMonkey::Throw(i32 index)
{
    const i32 step = Animate();
    // Ticks on which the animation has not moved on stop here, so a fire frame shown for several
    // ticks gives one shot.
    if (step < ANIM_STEPPED)
        return;
    m_facing = FacingToward(m_x, LocalPlayer.m_x, m_facing);
    if (step != ANIM_HELD && m_frameIndex == m_fireFrame)
        FireProjectile(index);
    if (step >= ANIM_HELD) {
        m_state = ENEMY_LANDED;
        SetAnimation(ENEMY_ANIM_WALK);
    }
}

void CMonkey::DoState(i32 index)
{
    switch (m_state) {
    case ENEMY_SET_UP:
        Init(index);
        break;
    case STATE_PERCHED:
        Wait(index);
        break;
    case STATE_FALL:
        Fall(index);
        break;
    case ENEMY_LANDED:
        Walk(index);
        break;
    case ENEMY_ATTACKING:
        Throw(index);
        break;
    case ENEMY_HIT:
        Explode(index, 2);
        break;
    case ENEMY_LEFT_AREA:
        Deactivate(index);
        break;
    default:
        break;
    }
}
