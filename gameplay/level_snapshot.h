// The level snapshot in the current player's global data: the game's
// counters, the player record, the train tracks, every storable object and
// the event map. SaveLoadManager::StorePlayerGame and RestorePlayerGame run
// these through the data managers' hooks.
#pragma once

#include "platform/types.h"

// Writes the snapshot; 0 without global data.
i32 StoreLevelSnapshot();
// Rebuilds the running level from the snapshot, which must belong to the
// loaded level. Everything is checked before the level is touched: 0, the
// level left as it was, when there is no snapshot or it is damaged.
i32 RestoreLevelSnapshot();
