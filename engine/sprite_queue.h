// The sprite draw queue: while a tick runs, the player and the objects queue
// their frames; the layer renderer draws each layer's entries right after
// that layer's tiles. Also the immediate drawers used around the queue.
#pragma once

#include "platform/types.h"

struct AnimFrame;

// What an entry is drawn with (bits 0-4 of typeView).
enum SpriteDrawType : u8 {
    SPRITE_PLAIN = 0,
    SPRITE_BLENDED = 1,
    SPRITE_ROTATED = 3,  // x, y 16.16; facing the angle, param the scale
    SPRITE_EFFECT_6 = 6, // screen effects: no frame
    SPRITE_EFFECT_7 = 7,
    SPRITE_EFFECT_8 = 8,
    SPRITE_EFFECT_9 = 9,
    SPRITE_SOLID = 11,   // param the colour index
    SPRITE_SHADED = 16,
    SPRITE_PLAYER_COLOURS = 17,  // param the remap table number
};

struct SpriteQueueEntry {
    i32 x;  // screen column of the top-left corner; of the rightmost column when mirrored
    i32 y;
    const AnimFrame* frame;
    u8 param;
    i8 facing;   // negative: mirrored
    u8 typeView; // bits 0-4 the draw type, bits 6-7 the viewport
    u8 layer;    // bits 0-2 the layer, bits 3-7 the rotated-drawing variant
};

constexpr i32 kSpriteQueueCapacity = 512;
constexpr i32 kSpriteLayers = 8;

extern SpriteQueueEntry SpriteQueue[kSpriteQueueCapacity];
extern i32 SpriteQueueCount;
extern u32 SpriteLayerUsed[kSpriteLayers];

// Set by the game loop while a tick that will not be drawn runs: nothing is
// queued then, and the tick leaves the queue of the last drawn tick alone.
extern u8 CatchUpTick;

// An object's sprite as DrawObject queues it.
struct ObjectSprite {
    i32 x, y;  // 16.16 world pixels
    i8 facing;
    const AnimFrame* frame;
    u8 drawEffect;  // non-zero: drawn as a shade
    u8 blinkCountdown;
};

// What the queue needs from the game, filled before the platform starts.
// Until then no player is in play, so nothing is queued.
struct SpriteQueueHooks {
    // The local player's view origin (16.16); false while he is not in play.
    bool (*localView)(i32* x, i32* y) = [](i32*, i32*) { return false; };
    // The sprite of the object in a slot; false for a slot without an object.
    bool (*objectSprite)(i32 slot, ObjectSprite* out) = [](i32, ObjectSprite*) { return false; };
};
extern SpriteQueueHooks spriteQueueHooks;

void ResetSpriteQueue();
// Queues the current frame of the object in a slot on layer 3.
void DrawObject(i32 slot);
// x, y 16.16 world pixels, with the frame's origin applied. Objects pass
// type 0 and param 0; the player passes type 17 with its remap table number.
void DrawSprite(i32 x, i32 y, i32 layer, i32 facing, u32 type, u8 param, const AnimFrame* frame);
// A type-3 entry; scale 64 is the natural size. Callers pass variant 0.
void DrawSpriteRotated(i32 x, i32 y, i32 layer, u8 angle, u8 scale, const AnimFrame* frame, u8 variant);
// An entry of any type without origin or visibility test: the screen
// effects, with a null frame.
void DrawSpritePlain(i32 x, i32 y, i32 layer, u32 type, const AnimFrame* frame, u8 param);
// Draws the entries of a layer and viewport in queue order; after layer 3
// the particles.
void DrawSpriteQueue(i32 layer, i32 view);

// Draws a frame at once in player colours: mode is the remap table number
// minus 256. x, y are the screen pixels of the object's position.
void DrawFrameNow(i32 x, i32 y, i32 facing, i32 mode, const AnimFrame* frame);

// Every byte of the W x H pixels of the locked back buffer := value.
void FillBackBuffer(u8 value);
// One frame of black: nothing when the back buffer cannot be locked.
void ClearScreens();

// The shaded sprites: a soft shade of a frame, drawn over the background.
// x, y the top-left corner, or the rightmost column when mirrored.
void DrawShadedSprite(i32 x, i32 y, const AnimFrame* frame, i32 mirrored);
// The shade of a w x h image: each pixel the quarter-sum of the luminances
// three pixels away in the four directions.
void BlurImage8(const u8* source, i32 w, i32 h, u8* out);

struct ShadedSprite {
    const u8* image;  // the source image; null when empty
    u8 mirrored;
    u16 height, width;
    u32 age;     // lookups since it was last used
    u8* shade;   // width x height bytes (and 128 to spare), or null
};
constexpr i32 kShadedSpriteCacheSize = 8;
extern ShadedSprite ShadedSpriteCache[kShadedSpriteCacheSize];

// Empties the shaded-sprite cache (its images point into the level's frames).
void FreeShadedSprites();
