/*
 * Replaces an object with a pickup or other goodie by saving what it needs, deleting the object,
 * rewriting the event cell and building from that cell's new base.
 */
#include "objects/goodie.h"

#include "engine/base_object.h"
#include "engine/byte_stream.h"
#include "engine/level_data.h"
#include "engine/property_list.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "objects/floating_pickup.h"

#include <string>

GameObject* LeaveGoodie(i32 slot, std::string_view name)
{
    GameObject* object = ObjectAt(slot);
    const i32 x = object->m_x, y = object->m_y;
    const i32 spawnX = object->m_spawnX, spawnY = object->m_spawnY;
    EventCell* cell = object->GetEventCell();
    MemoryWriter properties;
    if (cell)
        cell->properties.Write(properties);
    DeleteGameObject(slot);

    // The name is read after the deletion, so it must not point into the deleted object's own
    // text.
    BaseObject* base = FindBaseObject(std::string(name).c_str());
    if (!cell || !base)
        return nullptr;
    cell->base = base;
    cell->properties.Free();
    MemoryReader reader(properties.bytes().data(), properties.bytes().size());
    cell->properties.Read(reader);
    cell->value |= kEventSpawned;

    const i32 goodieSlot = CreateObjectFromBase(spawnX, spawnY, base, 0);
    if (!goodieSlot)
        return nullptr;
    GameObject* goodie = ObjectAt(goodieSlot);
    // The goodie is built at the spawn point, which ties it to the event cell, and only then moved
    // to where the old object stood.
    goodie->m_x = x;
    goodie->m_y = y;
    goodie->m_createFlags = kCreatedFromEventMap;
    if (auto* pickup = dynamic_cast<CFloating*>(goodie))
        pickup->m_pickupDelay = kGoodiePickupDelay;
    return goodie;
}
