/*
 * Adapts the object classes to two tables of functions, so that a caller can act on a GameObject
 * without knowing its class. The adapters find the real class by dynamic_cast, which also yields
 * null for a null object; a mismatch then answers false or -1, or does nothing. Both tables are
 * built afresh at each call, while the train entries all reach the one TrainManager.
 */
#include "objects/services.h"

#include "objects/debris.h"
#include "objects/enemy.h"
#include "objects/floating_pickup.h"
#include "objects/object_factory.h"
#include "objects/platforms.h"
#include "objects/remote_player.h"
#include "objects/scenes.h"
#include "objects/switches.h"
#include "objects/train_manager.h"

namespace {

// True means only that the object is an enemy and was told of the touch, not that the touch had an
// effect.
bool touchEnemy(GameObject* object, Tplayer* player)
{
    auto* enemy = dynamic_cast<CEnemy*>(object);
    if (!enemy)
        return false;
    enemy->OnTouchPlayer(player);
    return true;
}

bool hitEnemy(GameObject* object)
{
    auto* enemy = dynamic_cast<CEnemy*>(object);
    if (!enemy)
        return false;
    enemy->HitByPlayer();
    return true;
}

i32 platformMode(const GameObject* object)
{
    const auto* platform = dynamic_cast<const CPlatform*>(object);
    return platform ? platform->m_mode : -1;
}

i32 pickupDelay(const GameObject* object)
{
    const auto* pickup = dynamic_cast<const CFloating*>(object);
    return pickup ? pickup->m_pickupDelay : -1;
}

void triggerSwitch(GameObject* object)
{
    if (auto* sw = dynamic_cast<CSwitch*>(object))
        sw->Trigger();
}

}  // namespace

ObjectServices ObjectClassServices()
{
    // Designated initializers must keep the order in which ObjectServices declares its members, so
    // a new entry goes in at its declared place.
    return {
        .ConstructGameObject = ConstructGameObject,
        .SpawnStartPlatform = SpawnStartPlatform,
        .CreateProjectile = CreateProjectile,
        .TouchEnemy = touchEnemy,
        .HitEnemy = hitEnemy,
        .PlatformMode = platformMode,
        .PickupDelay = pickupDelay,
        .ProjectileDamage = ProjectileDamage,
        .ReflectProjectile = ReflectProjectile,
        .TriggerSwitch = triggerSwitch,
        .PlayerDanceStep = PlayerDanceStep,
        .CreatePimAnvil = CreatePimAnvil,
        .SaveTrains = [](DataStore* store) { return TrainManager.Save(store); },
        .LoadTrains = [](DataStore* store) { return TrainManager.Load(store); },
        .CreateRemotePlayer = CreateRemotePlayer,
        .SetRemotePlayerSlot = SetRemotePlayerSlot,
    };
}

TrainTrackHooks TrainTrackServices()
{
    return {
        .build = [] { TrainManager.Build(); },
        .clear = [] { TrainManager.Clear(); },
        .update = [] { TrainManager.Update(); },
    };
}
