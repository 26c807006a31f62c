/*
 * Feeds the sprite queue and the debug overlay from live game state. The queue gets two callbacks
 * that read the camera and single object records when it calls them; the overlay gets a snapshot
 * built on request.
 */
#include "gameplay/sprite_queue_hooks.h"

#include "gameplay/object_table.h"
#include "gameplay/player.h"

namespace {

// Sprites are placed in the local player's view, and only while he plays.
bool localView(i32* x, i32* y)
{
    *x = LocalPlayer.CameraX;
    *y = LocalPlayer.CameraY;
    return LocalPlayer.m_playerNumber != 0 && LocalPlayer.m_presence != 0;
}

bool objectSprite(i32 slot, ObjectSprite* out)
{
    // Slot 0 is refused along with negative ones, and out stays untouched then.
    if (slot <= 0 || slot >= ObjectCapacity)
        return false;
    const GameObject* object = ObjectAt(slot);
    *out = {object->m_x, object->m_y, object->m_facing, object->m_frame, object->m_drawMode, object->m_blinkCountdown};
    return true;
}

}  // namespace

SpriteQueueHooks GameSpriteQueueHooks()
{
    return {.localView = localView, .objectSprite = objectSprite};
}

DebugOverlayState PlayerDebugState()
{
    const Tplayer& p = LocalPlayer;
    DebugOverlayState out = {p.m_ceilingFree, p.m_airborne, p.m_leftFree, p.m_rightFree, p.m_hanging, p.m_health,
                             p.m_x, p.m_speedX, p.m_accelX, p.m_y, p.m_speedY, p.m_accelY,
                             p.m_actionGate, p.m_jumpTicks, p.m_state, 0};
    // Starts at 1 as objectSprite does, and the slot HighestObject itself is not counted.
    for (i32 slot = 1; slot < HighestObject && slot < ObjectCapacity; ++slot)
        if (ObjectAt(slot)->m_aiFunction)
            ++out.activeObjects;
    return out;
}
