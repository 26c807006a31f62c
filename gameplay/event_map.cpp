#include "gameplay/event_map.h"

#include "engine/base_object.h"
#include "engine/level_data.h"

EventCell* GetEventCellAt(u32 tileX, u32 tileY)
{
    if (!EventMap || EventMapWidth < 2 || EventMapHeight < 2 || tileX > EventMapWidth - 2 || tileY > EventMapHeight - 2)
        return nullptr;
    return &EventMap[tileY][tileX];
}

u32 GetEventValueAt(u32 tileX, u32 tileY)
{
    const EventCell* cell = GetEventCellAt(tileX, tileY);
    return cell && cell->base ? cell->base->kind : 0;
}
