/*
 * Binds the effects to the player fields and game callbacks they read. FieldsOf turns a value
 * record into a set of pointers into it; start-up and ResetEffectsInputs both bind to the same
 * neutral record. RecordPlayerTrail keeps a ring of packed positions per player.
 */
#include "engine/effect_inputs.h"

#include <cstring>

namespace {

EffectsPlayerValues defaultPlayer;

}  // namespace

EffectsPlayerFields FieldsOf(EffectsPlayerValues& v)
{
    return {&v.x,          &v.y,         &v.speedX,     &v.speedY,       &v.cameraX,     &v.cameraY,
            &v.viewLeft,   &v.viewTop,   &v.lightOn,    &v.lightLevel,   &v.lightTarget, &v.lightKind,
            &v.lightFlag,  &v.motionGlow, &v.exitEffect, &v.presence,    &v.subState,    &v.subStateTimer,
            &v.effectX,    &v.effectY,   &v.hanging,    &v.effectStretch, &v.shakeTicks, &v.shakeY};
}

EffectsPlayerFields effectsPlayer = FieldsOf(defaultPlayer);
EffectsHooks effectsHooks;
u32 PlayerTrail[kTrailPlayers][kTrailLength];

void ResetEffectsInputs()
{
    defaultPlayer = {};
    effectsPlayer = FieldsOf(defaultPlayer);
    effectsHooks = {};
    std::memset(PlayerTrail, 0, sizeof PlayerTrail);
}

void RecordPlayerTrail(i32 player, i32 x, i32 y, u32 tick)
{
    if (player < 0 || player >= kTrailPlayers)
        return;
    // Tick 70 lands in slot 6; x at 40 pixels and y at -1 pack to 0xFFFF0028.
    PlayerTrail[player][tick & (kTrailLength - 1)] =
        (static_cast<u32>(x / 65536) & 0xFFFF) | (static_cast<u32>(y / 65536) << 16);
}
