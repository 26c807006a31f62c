/*
 * Collects sprite requests during a tick and draws them later, layer by layer. The Draw functions
 * for queued sprites turn world positions into screen positions against the local player's view
 * and append entries; DrawSpriteQueue then walks the shared queue once for a layer and hands its
 * entries to the drawer of their type. The queue keeps its contents after drawing, until
 * ResetSpriteQueue empties it. DrawFrameNow and ClearScreens bypass the queue.
 */
#include "engine/sprite_queue.h"

#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/particles.h"
#include "engine/rle_image.h"
#include "engine/rotated_sprite.h"
#include "engine/screen_effects.h"
#include "engine/sprite_library.h"
#include "platform/video.h"

#include <cstring>

SpriteQueueEntry SpriteQueue[kSpriteQueueCapacity];
i32 SpriteQueueCount = 0;
u32 SpriteLayerUsed[kSpriteLayers];
u8 CatchUpTick = 0;

namespace {

constexpr i32 kPlayfieldLayer = 3;


// A 16.16 world coordinate on a view origin's axis as a screen pixel.
i32 toScreen(i32 world, i32 view) { return world / 65536 - view / 65536; }

bool hasImage(const AnimFrame* frame) { return frame && frame->image; }

// Applies the frame's origin to a screen position; false when the frame
// would lie off the screen. x is the rightmost column when mirrored.
bool placeFrame(const AnimFrame& frame, i32 facing, i32* x, i32* y)
{
    // Signed 64-bit copies let a negative position compare correctly with the screen size. A frame
    // partly off the screen passes, so clipping is left to the drawers.
    const i64 w = frame.width, h = frame.height;
    const i64 screenW = vidGameWidth, screenH = vidGameHeight;
    *y += frame.origin.y;
    // With x 100, origin -16 and width 32, the left column is 84; mirrored, the rightmost column
    // is 116.
    if (facing < 0) {
        *x -= frame.origin.x;
        return !(*x - w >= screenW || *y >= screenH || *x <= 0 || *y + h < 0);
    }
    *x += frame.origin.x;
    return !(*x >= screenW || *y >= screenH || *x + w < 0 || *y + h < 0);
}

// The local player's view origin, when a request may be queued at all.
bool queueOpen(i32* viewX, i32* viewY)
{
    // A full queue drops the request without a word. append relies on this test and has none of
    // its own.
    return !CatchUpTick && spriteQueueHooks.localView(viewX, viewY) && SpriteQueueCount < kSpriteQueueCapacity;
}

// Appends an entry for viewport 0.
void append(i32 x, i32 y, const AnimFrame* frame, u8 param, i32 facing, u32 type, u8 layer)
{
    // The layer byte may carry a variant in its upper bits, so it is masked before indexing.
    // Masking the type to 5 bits leaves the viewport bits 0.
    SpriteLayerUsed[layer & 7] = 1;
    SpriteQueue[SpriteQueueCount++] = {x, y, frame, param, static_cast<i8>(facing), static_cast<u8>(type & 31), layer};
}

// Draws an entry whose frame a run-length drawer takes: slot `normal`, or
// the mirrored slot below it.
void blit(const SpriteQueueEntry& e, i32 normal, u32 value)
{
    if (hasImage(e.frame))
        BlitterTable[e.facing < 0 ? normal - 1 : normal](e.frame->image, e.x, e.y, value);
}

void drawEntry(i32 index, i32 view)
{
    const SpriteQueueEntry& e = SpriteQueue[index];
    const i32 layer = e.layer & 7;
    switch (e.typeView & 31) {
    case SPRITE_PLAIN: blit(e, BLIT_PLAIN, 0); break;
    case SPRITE_BLENDED: blit(e, BLIT_BLEND, 0); break;
    case SPRITE_ROTATED:
        if (hasImage(e.frame))
            DrawRotatedSprite(index);
        break;
    case SPRITE_EFFECT_6: DrawEffectType6(view, e.param); break;
    case SPRITE_EFFECT_7: DrawEffectType7(view, e.param); break;
    case SPRITE_EFFECT_8: DrawEffectType8(view, e.param, layer); break;
    case SPRITE_EFFECT_9: DrawEffectType9(view, e.param, layer); break;
    case SPRITE_SOLID: blit(e, BLIT_SOLID, e.param); break;
    case SPRITE_SHADED: DrawShadedSprite(e.x, e.y, e.frame, e.facing < 0 ? 1 : 0); break;
    case SPRITE_PLAYER_COLOURS: blit(e, BLIT_REMAP, e.param); break;
    default: break;
    }
}

}  // namespace

SpriteQueueHooks spriteQueueHooks;

void ResetSpriteQueue()
{
    // The count and the layer flags go together: a flag left set would cost a useless scan, and a
    // cleared flag hides entries still queued.
    SpriteQueueCount = 0;
    std::memset(SpriteLayerUsed, 0, sizeof SpriteLayerUsed);
}

void DrawSprite(i32 x, i32 y, i32 layer, i32 facing, u32 type, u8 param, const AnimFrame* frame)
{
    i32 viewX, viewY;
    if (!hasImage(frame) || !queueOpen(&viewX, &viewY))
        return;
    i32 sx = toScreen(x, viewX), sy = toScreen(y, viewY);
    if (!placeFrame(*frame, facing, &sx, &sy))
        return;
    // The image's own flags count for plain requests alone. Another type is queued as asked, even
    // for a hidden image.
    if (type == SPRITE_PLAIN) {
        const u8 flags = RleFlags(frame->image);
        if (flags & kRleHidden)
            return;
        if (flags & kRleBlended)
            type = SPRITE_BLENDED;
    }
    append(sx, sy, frame, param, facing, type, static_cast<u8>(layer & 7));
}

void DrawObject(i32 slot)
{
    ObjectSprite sprite{};
    i32 viewX, viewY;
    // The catch-up test comes first, so the object hook is not called in a tick that queues
    // nothing.
    if (CatchUpTick || !spriteQueueHooks.objectSprite(slot, &sprite) || !hasImage(sprite.frame) ||
        !queueOpen(&viewX, &viewY))
        return;
    i32 sx = toScreen(sprite.x, viewX), sy = toScreen(sprite.y, viewY);
    if (!placeFrame(*sprite.frame, sprite.facing, &sx, &sy))
        return;
    u32 type = SPRITE_PLAIN;
    u8 param = 0;
    // The order is the precedence: the shade wins over blinking, and blinking over the image's
    // blended flag.
    if (sprite.drawEffect) {
        type = SPRITE_SHADED;
    } else if (sprite.blinkCountdown) {
        type = SPRITE_SOLID;
        param = 15;
    } else if (RleFlags(sprite.frame->image) & kRleBlended) {
        type = SPRITE_BLENDED;
    }
    append(sx, sy, sprite.frame, param, sprite.facing, type, kPlayfieldLayer);
}

void DrawSpriteRotated(i32 x, i32 y, i32 layer, u8 angle, u8 scale, const AnimFrame* frame, u8 variant)
{
    i32 viewX, viewY;
    if (!hasImage(frame) || !queueOpen(&viewX, &viewY))
        return;
    // 16.16 screen position, whole pixels only; unsigned to wrap like the world does.
    const auto screen = [](i32 v, i32 view) { return static_cast<i32>((static_cast<u32>(v) - static_cast<u32>(view)) & 0xFFFF0000u); };
    // Position stays in 16.16 and no origin is applied. The angle travels in the signed facing
    // field, so 200 is stored as -56 with the same bits. Layer 3 with variant 2 packs to 19.
    append(screen(x, viewX), screen(y, viewY), frame, scale, static_cast<i8>(angle), SPRITE_ROTATED,
           static_cast<u8>((layer & 7) | (variant << 3)));
}

void DrawSpritePlain(i32 x, i32 y, i32 layer, u32 type, const AnimFrame* frame, u8 param)
{
    i32 viewX, viewY;
    if (!queueOpen(&viewX, &viewY))
        return;
    append(toScreen(x, viewX), toScreen(y, viewY), frame, param, 0, type, static_cast<u8>(layer & 7));
}

void DrawSpriteQueue(i32 layer, i32 view)
{
    // The range test guards the flag array, and the flag spares a scan for a layer without
    // entries.
    if (layer >= 0 && layer < kSpriteLayers && SpriteLayerUsed[layer]) {
        for (i32 i = 0; i < SpriteQueueCount; ++i) {
            const SpriteQueueEntry& e = SpriteQueue[i];
            if ((e.layer & 7) == layer && (e.typeView >> 6) == view)
                drawEntry(i, view);
        }
    }
    // Outside the flag test, so particles are drawn even when no sprite was queued on this layer.
    if (layer == kPlayfieldLayer)
        DrawLayerParticles(view);
}

void DrawFrameNow(i32 x, i32 y, i32 facing, i32 mode, const AnimFrame* frame)
{
    if (!hasImage(frame) || !placeFrame(*frame, facing, &x, &y))
        return;
    // Adding 256 turns the mode back into a table number: -253 selects table 3.
    BlitterTable[facing < 0 ? BLIT_REMAP_MIRRORED : BLIT_REMAP](frame->image, x, y, static_cast<u32>(mode + 256));
}

void FillBackBuffer(u8 value)
{
    if (!vidPixels)
        return;
    const size_t rowBytes = size_t{vidGameWidth} * (vidBitsPerPixel / 8);
    // Rows without padding are filled in one call. Otherwise the loop fills row by row and leaves
    // the padding untouched; the signed offset also serves a negative pitch.
    if (vidPitch == static_cast<i64>(rowBytes)) {
        std::memset(vidPixels, value, rowBytes * vidGameHeight);
        return;
    }
    for (u32 row = 0; row < vidGameHeight; ++row)
        std::memset(vidPixels + static_cast<i64>(row) * vidPitch, value, rowBytes);
}

void ClearScreens()
{
    // The fill must come between BeginFrame and EndFrame. If BeginFrame fails, nothing is ended or
    // presented.
    if (!BeginFrame(0))
        return;
    FillBackBuffer(0);
    EndFrame();
    PresentFrame(0);
}
