/*
 * Shows another player of a network session by copying his position from the session slot into an
 * ordinary game object each tick, then animating and drawing it. The creator installs
 * AIRemotePlayer as the object's tick function; the slot number is set separately and is 0 until
 * then.
 */
#include "objects/remote_player.h"

#include "engine/base_object.h"
#include "engine/sprite_queue.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "platform/log.h"

#include <cstdlib>

// Read once at program start; only the variable's presence counts, not its value.
bool LogRemotePlayers = std::getenv("MIRTHWICK_LOG_REMOTE_PLAYERS") != nullptr;

GameObject* CreateRemotePlayer(const char* baseName, u32 param, u32, i32 x, i32 y)
{
    BaseObject* base = FindBaseObject(baseName);
    if (!base) {
        winMessage("Cannot create RemotePlayer %s", baseName);
        return nullptr;
    }
    const i32 slot = CreateObjectFromBase(x, y, base, param);
    if (slot <= 0)
        return nullptr;
    GameObject* object = ObjectAt(slot);
    object->m_x = x;
    object->m_y = y;
    object->m_aiFunction = AIRemotePlayer;
    object->m_collisionClass = 0;
    return object;
}

void SetRemotePlayerSlot(GameObject* object, u32 slot)
{
    if (auto* remote = dynamic_cast<CRemotePlayer*>(object))
        remote->m_slotNumber = slot;
}

void AIRemotePlayer(i32 index)
{
    auto* self = dynamic_cast<CRemotePlayer*>(ObjectAt(index));
    MultiplayerSession* session = GetMPlay();
    // The slot number is unsigned, so this one comparison keeps the index within slots 0 to 3.
    if (!self || self->m_slotNumber > 3)
        return;
    const QMPlaySlot& shown = session->m_slots[self->m_slotNumber];
    const i32 local = session->m_localSlot;
    // Players are shown only while both play the same level; a player
    // without a seat, or seated while it was under way, has no level of the
    // match to share.
    if (!TakesPart(shown) || local < 0 || local > 3 || shown.levelDone != session->m_slots[local].levelDone)
        return;
    self->m_x = shown.x;
    self->m_y = shown.y;
    const i32 px = shown.x / 65536;
    const i32 py = shown.y / 65536;
    if (LogRemotePlayers && (!self->m_logged || px != self->m_loggedX || py != self->m_loggedY)) {
        logPrintf("RemotePlayer x=%d, y=%d\n", px, py);
        self->m_logged = true;
        self->m_loggedX = px;
        self->m_loggedY = py;
    }
    // The position has been taken over by now, but a player at pixel 0 or less on either axis is
    // neither animated nor drawn.
    if (px < 1 || py < 1)
        return;
    self->AdvanceAnimation();
    DrawObject(index);
}
