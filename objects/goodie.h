// Leaving a goodie: a breaking object hands its event cell to the base
// object it leaves behind, with an owned copy of the cell's properties, and
// the goodie appears where the object was.
#pragma once

#include "platform/types.h"

#include <string_view>

class GameObject;

constexpr i32 kGoodiePickupDelay = 20;  // ticks before a left pickup can be taken

// Deletes the object of the slot and builds the goodie of base object
// `name` in its place. The object's fields are read before the slot is
// freed, since the goodie may be built in it. Without an event cell under
// the object's spawn point, or without such a base object, no goodie is
// made (the cell takes the base object when it exists). The goodie, or null.
GameObject* LeaveGoodie(i32 slot, std::string_view name);
