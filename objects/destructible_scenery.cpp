/*
 * Replaces an animated playfield tile with still frames of itself, so that the tile's animation
 * serves as a scale of damage. Init claims the tile at the spawn point, the smashed state shows
 * later frames as m_health falls, and Break shows the last one and starts the count that Regrow
 * runs down. m_subState remembers intact or broken while m_state is taken by other events, and
 * m_hits decides whether Restore may give the tile back and drop the object.
 */
#include "objects/destructible_scenery.h"

#include "engine/animated_tiles.h"
#include "engine/display.h"
#include "engine/level_data.h"
#include "engine/particles.h"
#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/object_table.h"
#include "objects/object_helpers.h"

namespace {

constexpr u16 kPropertySceneryDelay = 70;

constexpr u8 kStateInit = 0;
constexpr u8 kStateReinit = 2;
constexpr u8 kStateSmashed = 14;
constexpr u8 kStateCollapse = 29;
constexpr u8 kSceneryIntact = 3;
constexpr u8 kSceneryBroken = 11;
constexpr i32 kRegrowTicks = 2100;
constexpr i32 kRegrowDistanceSq = 4096;

}  // namespace

void CDestructableScenery::ShowFrame(i32 frame)
{
    if (!m_tileWord)
        return;
    SetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)), static_cast<u32>(m_spawnY / (32 * kPixel)),
                     GetAnimatedTileFrame(m_tileWord, static_cast<u32>(frame)));
}

void CDestructableScenery::Init()
{
    m_delay = IntProperty(*this, kPropertySceneryDelay, 0);
    // The spawn tile comes from level data: outside the playfield there is
    // no tile to take over.
    u16 word = 0;
    // The sign tests come before the division because it rounds toward zero: a spawn at -1 would
    // otherwise count as tile 0.
    const bool inside = m_spawnX >= 0 && m_spawnY >= 0 &&
                        GetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)),
                                         static_cast<u32>(m_spawnY / (32 * kPixel)), &word);
    // A tile that is not animated has no frames to crack through.
    const i32 length = inside ? GetAnimatedTileLength(word) : 0;
    m_tileWord = length > 0 ? word : 0;
    m_lastFrame = length > 0 ? length - 1 : 0;
    m_restTile = m_tileWord ? GetAnimatedTileFrame(m_tileWord, 0) : 0;
    ShowFrame(0);
    // One point of health for each frame after the first: an animation of 4 frames gives
    // m_lastFrame 3 and health 3, and health 2 then shows frame 1.
    m_health = static_cast<i16>(m_lastFrame & 0xff);
    m_x = Wrapped(i64{m_x} + kPixel);
    m_frameIndex = 0;
    m_subState = kSceneryIntact;
    m_state = SCENERY_RESTING;
    const char* animation = "Special\\destscen";
    if (HasKind(*this, KIND_COLLAPSING_SCENERY)) {
        m_y = Wrapped(i64{m_y} - 8 * kPixel);
        animation = "Special\\collscen";
    } else if (HasKind(*this, KIND_STOMP_SCENERY)) {
        animation = "Special\\stompscen";
    } else {
        m_y = Wrapped(i64{m_y} + kPixel);
        m_x = Wrapped(i64{m_x} - kPixel);
    }
    if (Animation* found = FindAnimation(animation, 0)) {
        m_animation = found;
        SetFrame(0);
    }
}

void CDestructableScenery::Break()
{
    if (m_tileWord)
        SpawnTileShards(m_spawnX / (32 * kPixel), m_spawnY / (32 * kPixel),
                        GetAnimatedTileFrame(m_tileWord, static_cast<u32>(m_lastFrame + 1)), 0);
    ShowFrame(m_lastFrame);
    m_subState = kSceneryBroken;
    m_drawMode = 0;
    m_lightFlag = 0;
    m_timer = kRegrowTicks;
    // Regrow does not clear this count, so Restore keeps scenery that has been broken even after
    // it has grown back.
    ++m_hits;
    m_state = SCENERY_BROKEN;
}

void CDestructableScenery::Regrow(i32 index)
{
    // With one player broken scenery stays broken.
    if (PlayerCount == 1)
        return;
    // The count ends at 0, which is also the value at which resting scenery of the collapsing kind
    // does not count toward its fall.
    if (m_timer > 0) {
        --m_timer;
        return;
    }
    if (!m_tileWord) {
        DeleteGameObject(index);
        return;
    }
    // It grows back only once the player is at least 64 px away.
    if (IsNearPlayer(index, kRegrowDistanceSq) == 0)
        return;
    SetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)), static_cast<u32>(m_spawnY / (32 * kPixel)),
                     static_cast<u16>(m_tileWord));
    m_health = static_cast<i16>(m_lastFrame & 0xff);
    m_frameIndex = -1;
    m_subState = kSceneryIntact;
    SetFrame(0);
    m_state = SCENERY_RESTING;
}

void CDestructableScenery::Restore(i32 index)
{
    // Leaving the area has overwritten m_state, so the state to resume is worked out from
    // m_subState.
    if (IsNearCamera(m_x, m_y)) {
        m_state = m_subState == kSceneryBroken ? SCENERY_BROKEN : SCENERY_RESTING;
        return;
    }
    if (m_hits > 0)
        return;
    // Init accepts only an animated tile, so the animated word must replace the still frame before
    // the object is removed.
    if (m_tileWord)
        SetPlayfieldTile(static_cast<u32>(m_spawnX / (32 * kPixel)), static_cast<u32>(m_spawnY / (32 * kPixel)),
                         static_cast<u16>(m_tileWord));
    RemoveObject(index);
}

void CDestructableScenery::DoState(i32 index)
{
    if (EventCell* cell = GetEventCell())
        cell->value |= kEventSpawned;
    switch (m_state) {
    case kStateInit:
    case kStateReinit:
        m_collisionClass = COLLISION_REACTIVE;
        Init();
        break;
    case SCENERY_RESTING:
        // Zero means nothing has set the fall going; from another value the timer climbs each tick
        // until it passes m_delay.
        if (HasKind(*this, KIND_COLLAPSING_SCENERY) && m_timer != 0 && StepWrapped(m_timer, 1) > m_delay)
            m_state = kStateCollapse;
        break;
    case kStateSmashed:
        ShowFrame((m_lastFrame - m_health) & 0xff);
        ++m_hits;
        m_state = SCENERY_RESTING;
        break;
    case kStateCollapse:
        m_frameIndex = 0;
        m_timer = 0;
        m_state = OBJECT_ENDED;
        Break();
        break;
    case OBJECT_ENDED:
        // Break sets SCENERY_BROKEN itself, so this state lasts one tick and the shards appear
        // once.
        Break();
        break;
    case SCENERY_BROKEN:
        Regrow(index);
        break;
    case OBJECT_LEFT_AREA:
        Restore(index);
        break;
    default:
        break;
    }
}

void AIDestructableScenery(i32 index)
{
    RunDoState(index);
}
