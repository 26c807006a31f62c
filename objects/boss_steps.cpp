/*
 * Holds the steps that bosses call from their own state machines: reading a property, meeting the
 * player, ending an animation, and storing or loading a record. DoSharedBossState is meant as the
 * fallback after a boss's own states, and its result tells the caller whether the state was known.
 */
#include "objects/boss_steps.h"

#include "gameplay/collision.h"
#include "gameplay/player.h"
#include "objects/object_helpers.h"

namespace {
constexpr u16 kPropertyBlinkHealth = 88;
}

void ReadBlinkHealth(CBoss& boss)
{
    // The current value is the default, so a boss without the property keeps its threshold.
    boss.m_blinkHealth = IntProperty(boss, kPropertyBlinkHealth, boss.m_blinkHealth);
}

void PushOrHurt(CEnemy& boss, Tplayer* player)
{
    if (player->m_invulnerableTicks)
        boss.PushPlayer(player);
    else
        boss.HurtPlayer(player);
}

bool TouchesPlayer(const GameObject& object)
{
    return PlayerInPlay() && ObjectsOverlap(object, LocalPlayer) > 0;
}

i32 GaitTimes(const GameObject& object, i32 factor)
{
    // The product is formed in 64 bits and then wrapped: a gait speed of 3 with factor 2 and
    // facing -1 gives -6.
    return Wrapped(i64{GaitSpeed(object.m_frameIndex)} * factor * object.m_facing);
}

bool AtAnimationEnd(CEnemy& boss, u8 state, u16 animation)
{
    if (!AnimationEnded(boss.Animate()))
        return false;
    boss.m_state = state;
    boss.SetAnimation(animation);
    return true;
}

i32 PlayerEnergy()
{
    return LocalPlayer.m_health;
}

bool DoSharedBossState(CVillian& boss, i32 index)
{
    switch (boss.m_state) {
    case ENEMY_SET_UP:
        boss.Init(index);
        return true;
    case ENEMY_LANDED:
        boss.Walk(index);
        return true;
    case ENEMY_DYING:
        boss.Die(index);
        return true;
    case ENEMY_LEFT_AREA:
        boss.Deactivate(index);
        return true;
    default:
        return false;
    }
}

bool SaveBossRecord(CBoss& boss, const std::string& recordName, File* file, std::initializer_list<i32> fields)
{
    // The call names GameObject because the boss's own Save leads here and a virtual call would
    // never end.
    return WriteWords(file, fields) && boss.GameObject::Save(recordName, file);
}

bool LoadBossRecord(CVillian& boss, const std::string& recordName, File* file, std::initializer_list<i32*> fields)
{
    // Four fields need 16 bytes; a shorter record leaves the boss untouched.
    if (!HoldsRecord(file, static_cast<u32>(4 * fields.size())))
        return false;
    // Init must come before the reads, or it would overwrite the stored values with those of the
    // properties.
    boss.Init(boss.m_index);
    ReadWords(file, fields);
    return boss.GameObject::Load(recordName, file);
}
