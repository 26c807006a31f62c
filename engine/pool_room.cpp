/*
 * Compares a byte count with a limit without reserving anything; equality passes.
 */
#include "engine/pool_room.h"

#include "platform/memory.h"

bool PoolHasRoom(u64 bytes)
{
    if (memGetPoolSize() == 0)
        return bytes <= kUnpooledLimit;
    return bytes <= memGetFreeTotal();
}
