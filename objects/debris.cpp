#include "objects/debris.h"

#include "engine/base_object.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "platform/log.h"

namespace {

constexpr u8 kStateFlying = 8;
constexpr u8 kStateWaitingForThrow = 31;
constexpr u8 kHarmful = 2;
constexpr u16 kShotLifetime = 280;
constexpr i32 kAnvilAhead = 64 * 65536;
constexpr i32 kAnvilStartAngle = 848;
constexpr i32 kThrowAnimation = 48;

}  // namespace

void AIDebris(i32) {}
void AIProjectile(i32) {}
void AIAnvil(i32) {}

GameObject* CreateProjectile(const char* name, i32 owner, i32 x, i32 y)
{
    BaseObject* base = FindBaseObject(name);
    if (!base) {
        logPrintf("Cannot create projectile %s: empty base object", name);
        return nullptr;
    }
    // The flags hold the owner's slot: a shot has no event cell.
    const i32 slot = CreateObjectFromBase(x, y, base, static_cast<u32>(owner));
    if (!slot) {
        logPrintf("Cannot create projectile %s: no empty slot", name);
        return nullptr;
    }
    GameObject* object = ObjectAt(slot);
    const GameObject* from = owner > 0 && owner < ObjectCapacity ? ObjectAt(owner) : nullptr;
    object->m_state = kStateFlying;
    if (from) {
        object->m_speedX = (from->m_x - x) / 32;
        object->m_speedY = (from->m_y - y) / 32;
        object->m_facing = from->m_facing;
    }
    object->m_collisionClass = kHarmful;
    if (auto* shot = dynamic_cast<CProjectile*>(object)) {
        shot->m_lifetime = kShotLifetime;
        shot->m_gravity = LevelGravity;
    }
    return object;
}

i32 CreatePimAnvil(Tplayer* player, u32 flags)
{
    BaseObject* base = FindBaseObject("Pim\\Anvil");
    if (!base) {
        logPrintf("Cannot create Pim's Anvil %s", "Pim\\Anvil");
        return 0;
    }
    const i32 slot = CreateObjectFromBase(player->m_x + kAnvilAhead, player->m_y, base, 1);
    if (!slot)
        return 0;
    GameObject* object = ObjectAt(slot);
    object->m_updatePass = 2;
    object->m_x = player->m_x;
    object->m_y = player->m_y;
    object->m_collisionClass = 1;
    object->m_createFlags = flags;
    object->m_aiFunction = AIAnvil;
    object->m_state = kStateWaitingForThrow;
    if (auto* anvil = dynamic_cast<CAnvil*>(object)) {
        anvil->m_angle = kAnvilStartAngle;
        anvil->m_owner = player;
    }
    return kThrowAnimation;
}

i32 ProjectileDamage(const GameObject* object)
{
    const auto* shot = dynamic_cast<const CProjectile*>(object);
    return shot ? shot->m_damage : 0;
}

bool ReflectProjectile(GameObject* object)
{
    auto* shot = dynamic_cast<CProjectile*>(object);
    if (!shot || !shot->m_reflectable || shot->m_reflected)
        return false;
    shot->m_speedX = -shot->m_speedX;
    shot->m_speedY = -shot->m_speedY;
    shot->m_reflected = 1;
    return true;
}
