// Lookups in the level's event map. The lookups take tile columns 0 to
// width - 2 and rows 0 to height - 2: the last column and row are never
// looked up.
#pragma once

#include "platform/types.h"

#include <string_view>

struct EventCell;

constexpr u32 kEventSpawned = 0x10;

// The cell, or null outside the lookup range.
EventCell* GetEventCellAt(u32 tileX, u32 tileY);
// The kind of the cell's base object; 0 outside the range or without one.
u32 GetEventValueAt(u32 tileX, u32 tileY);

struct PropertyEntry;

struct PropertyList;

// The list that holds a numbered property of an event cell: the cell's own,
// else its base object's; null when neither has it.
const PropertyList* CellListHolding(const EventCell& cell, u16 key);
// The property itself, found the same way.
const PropertyEntry* FindCellProperty(const EventCell& cell, u16 key);
// The text of a string property (up to its terminator); empty when absent.
std::string_view FindCellText(const EventCell& cell, u16 key);
