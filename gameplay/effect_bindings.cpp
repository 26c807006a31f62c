/*
 * Gives the effects and sound code its view of the game. The hooks read globals and object slots
 * when called, so their answers follow the current state. Object data is copied out, while the
 * player's fields are handed over as addresses into LocalPlayer, so a write through one changes
 * the player's own record.
 */
#include "gameplay/effect_bindings.h"

#include "engine/level_data.h"
#include "gameplay/collision.h"
#include "gameplay/display_registry.h"
#include "gameplay/display_switches.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"

namespace {

i32 objectLights(ObjectLight* out, i32 capacity)
{
    i32 count = 0;
    // Slot 0 is never listed and HighestObject itself is excluded. When out fills up the walk
    // ends, so with capacity 2 and lit objects in slots 3, 5 and 9, slot 9 is left out.
    for (i32 slot = 1; slot < HighestObject && slot < ObjectCapacity && count < capacity; ++slot) {
        const GameObject* object = ObjectAt(slot);
        if (object->m_aiFunction && (object->m_drawMode || object->m_lightKind))
            out[count++] = {object->m_x, object->m_y, object->m_drawMode, object->m_lightKind,
                            static_cast<i8>(object->m_lightFlag)};
    }
    return count;
}

bool objectFrame(i32 slot, ObjectFrame& out)
{
    // The range is tested before ObjectAt is called; a slot without an AI function counts as empty
    // and leaves out unchanged.
    if (slot <= 0 || slot >= ObjectCapacity || !ObjectAt(slot)->m_aiFunction)
        return false;
    const GameObject* object = ObjectAt(slot);
    out = {object->m_frame, object->m_x, object->m_y, object->m_facing};
    return true;
}

}  // namespace

EffectsHooks GameEffectsHooks()
{
    return {
        .gameTicks = [] { return GameTicks; },
        .gamePaused = [] { return GamePaused != 0; },
        .lowDetail = [] { return LowDetail != 0; },
        .ambientLighting = [] { return AmbientLighting != 0; },
        .isSolidAt = IsSolidAt,
        .levelGravity = [] { return LevelGravity; },
        .objectLights = objectLights,
        .objectFrame = objectFrame,
    };
}

EffectsPlayerFields LocalPlayerEffectsFields()
{
    // The values below are positional, so their order has to follow the members of
    // EffectsPlayerFields.
    Tplayer& p = LocalPlayer;
    // The view rectangle's right and bottom words hold the drawing origin.
    return {&p.m_x,           &p.m_y,          &p.m_speedX,         &p.m_speedY,      &p.CameraX,
            &p.CameraY,       &p.m_viewRight,  &p.m_viewBottom,     &p.m_lightOn,     &p.m_lightLevel,
            &p.m_lightTarget, &p.m_lightKind,  &p.m_lightFlag,      &p.m_motionGlow,  &p.m_exitEffect,
            &p.m_presence,    &p.m_subState,   &p.m_subStateTimer,  &p.m_effectX,     &p.m_effectY,
            &p.m_hanging,     &p.m_effectStretch, &p.ShakeTicks,    &p.ShakeY};
}

SoundChannelHooks GameSoundChannelHooks()
{
    return {
        .listener =
            [] {
                const Tplayer& player = LocalPlayer;
                return SoundListener{player.m_x, player.m_y, player.m_playerNumber != 0 && player.m_presence != 0};
            },
        .waterLine = [] { return WaterLine; },
        .tickCount = [] { return GameTicks; },
    };
}
