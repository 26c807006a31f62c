// What the effects (particles, light map, water, screen effects) read of the
// game above the engine: the local player's light, camera and effect values,
// the lit objects, the tick counter, the collision mask and the display
// switches. The fields are pointed at the local player's record and the hooks
// filled before the platform starts; until then the fields point at a
// neutral record of the engine's own and the hooks answer as no game would.
#pragma once

#include "platform/types.h"

struct AnimFrame;

// The player's fields, by address so that the effects also write the ones
// they own (the light level, the effect position, the shake countdown).
struct EffectsPlayerFields {
    i32 *x, *y, *speedX, *speedY;
    i32 *cameraX, *cameraY;       // the view's top-left corner in the level
    i32 *viewLeft, *viewTop;      // the view's drawing origin on the screen
    i32 *lightOn, *lightLevel, *lightTarget;
    u8 *lightKind, *lightFlag;
    i32 *motionGlow, *exitEffect, *presence;
    u8* subState;
    i32* subStateTimer;
    i32 *effectX, *effectY, *hanging, *effectStretch;
    i32 *shakeTicks, *shakeY;
};

// A record with every field, for the default binding and for tests.
struct EffectsPlayerValues {
    i32 x = 0, y = 0, speedX = 0, speedY = 0;
    i32 cameraX = 0, cameraY = 0;
    i32 viewLeft = 0, viewTop = 0;
    i32 lightOn = 0, lightLevel = 64, lightTarget = 64;
    u8 lightKind = 0, lightFlag = 0;
    i32 motionGlow = 0, exitEffect = 0, presence = 0;
    u8 subState = 0;
    i32 subStateTimer = 0;
    i32 effectX = 0, effectY = 0, hanging = 0, effectStretch = 0;
    i32 shakeTicks = 0, shakeY = 0;
};
EffectsPlayerFields FieldsOf(EffectsPlayerValues& values);

extern EffectsPlayerFields effectsPlayer;

// One lit object: its 16.16 world position and light fields.
struct ObjectLight {
    i32 x, y;
    u8 drawMode, lightKind;
    i8 lightFlag;
};
constexpr i32 kMaxObjectLights = 512;

// What an object shows, for breaking it into particles.
struct ObjectFrame {
    const AnimFrame* frame;
    i32 x, y;
    i8 facing;
};

struct EffectsHooks {
    u32 (*gameTicks)() = [] { return u32{0}; };
    bool (*gamePaused)() = [] { return false; };
    bool (*lowDetail)() = [] { return false; };
    bool (*ambientLighting)() = [] { return true; };
    // 16.16 positions: non-zero where solid or outside the level.
    i32 (*isSolidAt)(i32 x, i32 y) = [](i32, i32) { return 0; };
    i32 (*levelGravity)() = [] { return 0; };
    // Fills out with the live objects whose draw mode or light kind is set,
    // in slot order; returns how many.
    i32 (*objectLights)(ObjectLight* out, i32 capacity) = [](ObjectLight*, i32) { return 0; };
    // The object in a slot; false when the slot holds none.
    bool (*objectFrame)(i32 slot, ObjectFrame& out) = [](i32, ObjectFrame&) { return false; };
};
extern EffectsHooks effectsHooks;
// Puts the fields and the hooks back to their defaults.
void ResetEffectsInputs();

// Each player's last 64 positions in whole pixels, x in the low 16 bits and
// y in the high 16, indexed by tick AND 63: the light trail and the glow
// rings follow them.
constexpr i32 kTrailPlayers = 4;
constexpr i32 kTrailLength = 64;
extern u32 PlayerTrail[kTrailPlayers][kTrailLength];
// The game calls it once per tick for each player in play.
void RecordPlayerTrail(i32 player, i32 x, i32 y, u32 tick);
