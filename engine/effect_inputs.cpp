#include "engine/effect_inputs.h"

#include <cstring>

namespace {

EffectsPlayerValues defaultPlayer;

u32 noTicks() { return 0; }
bool no() { return false; }
bool yes() { return true; }
i32 nothingSolid(i32, i32) { return 0; }
i32 noGravity() { return 0; }
i32 noLights(ObjectLight*, i32) { return 0; }
bool noObject(i32, ObjectFrame&) { return false; }

const EffectsHooks DEFAULT_HOOKS = {
    .gameTicks = noTicks,
    .gamePaused = no,
    .lowDetail = no,
    .ambientLighting = yes,
    .isSolidAt = nothingSolid,
    .levelGravity = noGravity,
    .objectLights = noLights,
    .objectFrame = noObject,
};

}  // namespace

EffectsPlayerFields FieldsOf(EffectsPlayerValues& v)
{
    return {&v.x,          &v.y,         &v.speedX,     &v.speedY,       &v.cameraX,     &v.cameraY,
            &v.viewLeft,   &v.viewTop,   &v.lightOn,    &v.lightLevel,   &v.lightTarget, &v.lightKind,
            &v.lightFlag,  &v.motionGlow, &v.exitEffect, &v.presence,    &v.subState,    &v.subStateTimer,
            &v.effectX,    &v.effectY,   &v.hanging,    &v.effectStretch, &v.shakeTicks, &v.shakeY};
}

EffectsPlayerFields effectsPlayer = FieldsOf(defaultPlayer);
EffectsHooks effectsHooks = DEFAULT_HOOKS;
u32 PlayerTrail[kTrailPlayers][kTrailLength];

void ResetEffectsInputs()
{
    defaultPlayer = {};
    effectsPlayer = FieldsOf(defaultPlayer);
    effectsHooks = DEFAULT_HOOKS;
    std::memset(PlayerTrail, 0, sizeof PlayerTrail);
}

void RecordPlayerTrail(i32 player, i32 x, i32 y, u32 tick)
{
    if (player < 0 || player >= kTrailPlayers)
        return;
    PlayerTrail[player][tick & (kTrailLength - 1)] =
        (static_cast<u32>(x / 65536) & 0xFFFF) | (static_cast<u32>(y / 65536) << 16);
}
