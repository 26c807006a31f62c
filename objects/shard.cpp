/*
 * Creates shards and runs their flight. CreateShard takes a slot, checks the class and starts the
 * flight; from then on AIShard hands the tick to DoState, which moves the shard until its life
 * runs out or the collision test answers -2. ObjectVanishTick then takes over, and the slot is
 * freed once the state is OBJECT_ENDED or OBJECT_LEFT_AREA.
 */
#include "objects/shard.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/object_table.h"
#include "objects/object_helpers.h"
#include "platform/log.h"

namespace {

constexpr u8 kStateFlying = 8;
constexpr u8 kStateVanishing = 10;
constexpr u16 kShardLife = 200;

}  // namespace

GameObject* CreateShard(const char* baseName, i32 param, i32 x, i32 y, i32 speedX, i32 speedY, u8 gravity, bool quiet)
{
    BaseObject* base = FindBaseObject(baseName);
    if (!base) {
        if (quiet)
            logPrintf("Cannot create shard %s", baseName);
        else
            winMessage("Cannot create shard %s", baseName);
        return nullptr;
    }
    const i32 slot = CreateObjectFromBase(x, y, base, static_cast<u32>(param));
    if (!slot)
        return nullptr;
    GameObject* object = ObjectAt(slot);
    auto* shard = dynamic_cast<CShard*>(object);
    if (!shard) {
        // Only a shard class has room for a shard's life.
        logPrintf("Cannot create shard %s: not a shard", baseName);
        DeleteGameObject(slot);
        return nullptr;
    }
    shard->m_gravity = gravity;
    shard->m_x = x;
    shard->m_y = y;
    shard->m_aiFunction = AIShard;
    shard->m_state = kStateFlying;
    shard->m_collisionClass = 0;
    shard->m_life = kShardLife;
    shard->m_speedX = speedX;
    shard->m_speedY = speedY;
    return shard;
}

void CShard::Move(i32 index)
{
    // A life of 1 drops to 0 and starts the vanishing, yet the shard still moves and is drawn on
    // that tick. A life already at 0 is left alone, as the unsigned field would wrap to 65535.
    if (m_life > 0 && --m_life == 0)
        m_state = kStateVanishing;
    const i32 oldX = m_x, oldY = m_y;
    m_x = Wrapped(i64{m_x} + m_speedX);
    m_y = Wrapped(i64{m_y} + m_speedY);
    // Gravity acts after the move, so it shows from the next tick on; below the water line it is a
    // quarter as strong.
    if (m_gravity)
        m_speedY = Wrapped(i64{m_speedY} + (m_y > WaterLine ? LevelGravity / 4 : LevelGravity));
    const i32 probe = IsSolidAt(m_x, m_y);
    // Each test pairs one new coordinate with one old, which tells which axis was blocked. On a
    // floor a downward speed of 7 becomes -3 and a sideways speed of 5 becomes 2.
    if (probe == 1) {
        // Off a wall it turns back; off a floor or ceiling it bounces with
        // half its speed.
        if (IsSolidAt(m_x, oldY) == 1)
            m_speedX = Wrapped(-i64{m_speedX});
        if (IsSolidAt(oldX, m_y) == 1) {
            m_speedY = -(m_speedY / 2);
            m_speedX /= 2;
        }
    } else if (probe == -2) {
        m_state = kStateVanishing;
    }
    AdvanceAnimation();
    DrawObject(index);
}

void CShard::DoState(i32 index)
{
    switch (m_state) {
    case kStateFlying:
        Move(index);
        break;
    case kStateVanishing:
        ObjectVanishTick(index);
        break;
    case OBJECT_ENDED:
    case OBJECT_LEFT_AREA:
        DeleteGameObject(index);
        break;
    default:
        break;
    }
}

bool CShard::Save(const std::string& recordName, File* file)
{
    // Load must read these fields in this same order, ahead of the GameObject part.
    return file && writeU32(*file, m_word) && writeU16(*file, m_life) && writeU8(*file, m_gravity) &&
           GameObject::Save(recordName, file);
}

bool CShard::Load(const std::string& recordName, File* file)
{
    return file && readU32(*file, m_word) && readU16(*file, m_life) && readU8(*file, m_gravity) &&
           GameObject::Load(recordName, file);
}

void AIShard(i32 index)
{
    if (!IsObjectSlot(index))
        return;
    GameObject* object = ObjectAt(index);
    if (dynamic_cast<CShard*>(object))
        object->DoState(index);
    else
        DeleteGameObject(index);
}
