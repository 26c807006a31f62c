/*
 * Turns tile coordinates into event cells and finds a cell's properties in two steps, its own list
 * first and its base object's second, so a cell can override its base object key by key.
 */
#include "gameplay/event_map.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/property_list.h"

#include <cstring>

EventCell* GetEventCellAt(u32 tileX, u32 tileY)
{
    // Sizes below 2 are refused first because the comparison with width - 2 is unsigned: a width
    // of 1 would give 4294967295 and let every column through.
    if (!EventMap || EventMapWidth < 2 || EventMapHeight < 2 || tileX > EventMapWidth - 2 || tileY > EventMapHeight - 2)
        return nullptr;
    return &EventMap[tileY][tileX];
}

u32 GetEventValueAt(u32 tileX, u32 tileY)
{
    const EventCell* cell = GetEventCellAt(tileX, tileY);
    return cell && cell->base ? cell->base->kind : 0;
}

const PropertyList* CellListHolding(const EventCell& cell, u16 key)
{
    if (cell.properties.Find(key))
        return &cell.properties;
    if (cell.base && cell.base->properties.Find(key))
        return &cell.base->properties;
    return nullptr;
}

const PropertyEntry* FindCellProperty(const EventCell& cell, u16 key)
{
    const PropertyList* list = CellListHolding(cell, key);
    return list ? list->Find(key) : nullptr;
}

std::string_view FindCellText(const EventCell& cell, u16 key)
{
    const PropertyList* list = CellListHolding(cell, key);
    return list ? list->Text(list->Find(key)) : std::string_view{};
}
