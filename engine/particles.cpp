/*
 * Spawns, moves and plots short-lived effects held in one fixed table. Spawners take a slot from
 * findFreeSlot, clear it and bring it to life by setting its type; when no slot is found they make
 * fewer. UpdateParticles moves the live slots and DrawLayerParticles marks those in view as seen.
 * The two work together through the seen counts and drawnSinceUpdate: a particle that drawing
 * passed over is freed by the following update. Positions and speeds stay in 16.16 fixed point
 * until drawing turns them into view pixels.
 */
#include "engine/particles.h"

#include "engine/effect_inputs.h"
#include "engine/frame_image.h"
#include "engine/level_data.h"
#include "engine/palette.h"
#include "engine/rle_image.h"
#include "engine/sine_table.h"
#include "engine/sprite_library.h"
#include "engine/tile_cache.h"
#include "engine/tile_set.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Particle Particles[kParticleCount];

namespace {

constexpr i32 kPixel = 65536;
constexpr i32 kMaxExplosionWidth = 256;
constexpr i32 kMaxExplosionHeight = 200;
constexpr u32 kExplosionSpare = 1024;
constexpr u8 kBubbleBirthAge = 71;
constexpr u8 kDripBirthAge = 40;

// Slots below this index are taken: findFreeSlot moves it past the slot it hands out and freeSlot
// pulls it back. Freeing a slot without lowering it would hide that slot until the search starts
// over.
i32 cursor = 0;
// Set by drawing and cleared by updating, so that ticks with no draw between them do not free
// particles whose seen count is still 0.
bool drawnSinceUpdate = false;
u32 explosionSeed = 1;
// The unpacked frame of an explosion, with spare zero bytes after it for the
// block pixels read below and right of a picked pixel.
u8 explosionPixels[kMaxExplosionWidth * kMaxExplosionHeight + kExplosionSpare];

u32 r() { return rndDraw(); }

// Particles start where objects stand, which a stored game may put anywhere:
// their sums wrap as the objects' 32-bit sums do.
i32 wrapped(i64 value) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(value))); }
void step(i32& word, i64 by) { word = wrapped(word + by); }

// The run-time library's generator: 15 bits a draw.
i32 explosionRand()
{
    // Unsigned arithmetic wraps by definition. Seed 1 becomes 2745024, whose upper half gives 41
    // as the draw.
    explosionSeed = explosionSeed * 214013u + 2531011u;
    return static_cast<i32>((explosionSeed >> 16) & 0x7FFF);
}

// The slot is not reserved: it stays free until the caller sets its type, which each spawner does
// before asking for another.
Particle* findFreeSlot()
{
    // The last slot was handed out and none has been freed since. This request fails and the next
    // one searches from slot 0.
    if (cursor >= kParticleCount) {
        cursor = 0;
        return nullptr;
    }
    for (i32 i = cursor; i < kParticleCount; ++i)
        if (Particles[i].type == PARTICLE_FREE) {
            cursor = i + 1;
            return &Particles[i];
        }
    cursor = 0;
    return nullptr;
}

void spawnBubble(i32 x, i32 y)
{
    if (Particle* p = findFreeSlot()) {
        *p = {};
        p->x = x;
        p->y = y;
        p->type = PARTICLE_BUBBLE;
        // A newborn counts as seen, or the next tick could free it before a draw had the chance to
        // find it.
        p->seen = 1;
        p->data[0] = kBubbleBirthAge;
    }
}

bool belowWater(i32 y) { return y > WaterLine; }

void freeSlot(i32 i)
{
    Particles[i].type = PARTICLE_FREE;
    cursor = std::min(cursor, i);
}

// Speed toward zero by 256, stopping at zero.
i32 slowed(i32 v)
{
    if (v > 256)
        return v - 256;
    if (v < -256)
        return v + 256;
    return 0;
}

// Returns false when the particle dies.
bool moveDebris(Particle& p, i32 gravity)
{
    auto solid = effectsHooks.isSolidAt;
    p.vx = slowed(p.vx);
    step(p.x, p.vx);
    if (solid(p.x, p.y)) {
        // Backs out of the wall and rebounds with seven eighths of the speed: 8192 slows to 7936
        // and comes back as -6944.
        step(p.x, -i64{p.vx});
        p.vx = -7 * p.vx / 8;
    }
    step(p.y, p.vy);
    step(p.vy, belowWater(p.y) ? gravity / 8 : gravity / 2);
    if (solid(p.x, p.y)) {
        p.vy = -(p.vy / 2);
        // Debris dies when its rebound is under a quarter pixel per tick, so a landing slower than
        // 32768 ends it. One at 65536 leaves at -32768 and moves up half a pixel at once.
        if (std::abs(p.vy) < 0x4000)
            return false;
        step(p.y, p.vy);
    }
    return true;
}

bool moveDrip(Particle& p, i32 gravity)
{
    if ((r() & 7) == 0) {
        p.data[0] += 1;
        if ((r() & 7) == 0)
            spawnBubble(p.x, wrapped(i64{p.y} - kPixel));
    }
    // The age is also the palette index drawn. It starts at 40 and death comes at 48, after eight
    // ageings or about 64 ticks on average.
    if (p.data[0] > 47)
        return false;
    step(p.vy, belowWater(p.y) ? gravity / 32 : gravity / 8);
    step(p.y, p.vy);
    if (effectsHooks.isSolidAt(p.x, p.y)) {
        step(p.y, -i64{p.vy});
        p.vy = -(p.vy / 2);
    }
    return true;
}

bool moveBubble(Particle& p)
{
    step(p.y, -2 * static_cast<i64>(r() & 0x7FFF));
    step(p.x, SineTable[r() & kSineMask]);
    if ((r() & 15) == 0)
        p.data[0] -= 1;
    // Born at 71, a bubble dies at 63 after eight drops, each due about once in 16 ticks.
    return p.data[0] >= 64;
}

template <class Pixel>
Pixel* rowAt(i32 y)
{
    return reinterpret_cast<Pixel*>(vidPixels + static_cast<ptrdiff_t>(y) * vidPitch);
}

void plot(i32 x, i32 y, u8 colour)
{
    if (vidBitsPerPixel == 16)
        rowAt<u16>(y)[x] = PixelTable16[colour];
    else
        rowAt<u8>(y)[x] = colour;
}

void blend(i32 x, i32 y, u8 colour)
{
    if (vidBitsPerPixel == 16) {
        u16& pixel = rowAt<u16>(y)[x];
        // Adding the two halved colours mixes them evenly; HalfMask drops the bits that the shift
        // carries into a neighbouring channel. Unlike the 8-bit path, the table column here does
        // not depend on the background.
        u32 over = (u32{PixelTable16[BlendTable[colour][46]]} >> 1) & HalfMask;
        pixel = static_cast<u16>(((pixel >> 1) & HalfMask) + over);
    } else {
        u8& pixel = rowAt<u8>(y)[x];
        pixel = BlendTable[colour][pixel];
    }
}

// The shapes of drips and bubbles: one pixel, two side by side, a 2x2
// block, a 3-5-3 disc.
template <class Put>
void shape(i32 x, i32 y, i32 code, Put put)
{
    switch (code & 3) {
    case 0:
        put(x, y);
        break;
    case 1:
        put(x, y);
        put(x + 1, y);
        break;
    case 2:
        for (i32 dy = 0; dy < 2; ++dy)
            for (i32 dx = 0; dx < 2; ++dx)
                put(x + dx, y + dy);
        break;
    default:
        for (i32 dx = 0; dx < 3; ++dx)
            put(x + dx, y);
        // The wide row starts one pixel left of the particle: not past the
        // view's left edge.
        for (i32 dx = x > 0 ? -1 : 0; dx < 4; ++dx)
            put(x + dx, y + 1);
        for (i32 dx = 0; dx < 3; ++dx)
            put(x + dx, y + 2);
        break;
    }
}

void drawDebris(const Particle& p, i32 x, i32 y)
{
    plot(x, y, p.data[0]);
    i32 size = p.size & 3;
    if (size == 0)
        return;
    if (size == 1) {
        const i32 at[3][2] = {{1, 0}, {0, 1}, {1, 1}};
        for (i32 k = 0; k < 3; ++k)
            if (p.data[k + 1])
                plot(x + at[k][0], y + at[k][1], p.data[k + 1]);
        return;
    }
    for (i32 k = 1; k < 9; ++k)
        if (p.data[k])
            plot(x + k % 3, y + k / 3, p.data[k]);
}

// World 16.16 to view pixels, each division truncating toward zero.
i32 viewPixel(i32 world, i32 camera) { return world / kPixel - camera / kPixel; }

}  // namespace

void ClearParticles()
{
    std::memset(Particles, 0, sizeof Particles);
    cursor = 0;
}

void SeedExplosionRandom(u32 seed) { explosionSeed = seed; }

void SpawnTileShards(i32 tileX, i32 tileY, u32 tile, i32 mode)
{
    if (mode != 0 && mode != 1)
        return;
    for (i32 k = 0; k < 4; ++k) {
        Particle* p = findFreeSlot();
        if (!p)
            return;
        *p = {};
        // Bit 0 of k is the quarter's column and bit 1 its row. For tileX 2 the pieces start at
        // pixels 64 and 80.
        p->x = (32 * tileX + 16 * (k & 1)) << 16;
        p->y = (32 * tileY + 16 * (k >> 1)) << 16;
        p->tile = tile;
        p->seen = 1;
        p->data[0] = static_cast<u8>(k);
        if (mode == 0) {
            p->type = PARTICLE_SHARD;
            p->vx = 2 * static_cast<i32>(r() & 0x7FFF);
            if ((k & 1) == 0)
                p->vx = -p->vx;
        } else {
            p->type = PARTICLE_SHARD_DROP;
            p->vx = static_cast<i32>(r() & 0x1FFF);
        }
        p->vy = k >= 2 ? 2 * static_cast<i32>(r() & 0x7FFF) : 0;
    }
}

void SpawnScoreParticle(i32 x, i32 y, u32 value)
{
    Particle* p = findFreeSlot();
    if (!p)
        return;
    *p = {};
    p->x = x;
    p->y = y;
    p->vx = -32768 - static_cast<i32>(r() & 0x3FFF);
    p->vy = -65536 - static_cast<i32>(r() & 0x7FFF);
    p->seen = 1;
    p->type = PARTICLE_SCORE;
    // Eight digits fit; a longer value keeps its leading ones.
    std::snprintf(reinterpret_cast<char*>(p->data), sizeof p->data, "%u", value);
}

void ParticlePixelExplosion(i32 slot, i32 mode)
{
    ObjectFrame object{};
    if (effectsHooks.objectFrame(slot, object))
        ExplodeFrame(object.frame, object.x, object.y, object.facing, mode);
}

void ExplodeFrame(const AnimFrame* frame, i32 x, i32 y, i8 facing, i32 mode)
{
    if (!frame || !frame->image)
        return;
    const i32 width = RleWidth(frame->image);
    const i32 height = RleHeight(frame->image);
    if (width > kMaxExplosionWidth || height > kMaxExplosionHeight) {
        logPrintf("\nParticlePixelExplosion: too big dx/dy [%i/%i]\n", width, height);
        return;
    }
    const i32 area = width * height;
    if (area == 0)
        return;
    ExpandRleImage(frame->image, explosionPixels);
    // A larger frame may have left pixels here. The farthest block read is two rows and two pixels
    // on, 514 bytes at width 256, so the spare bytes cover it.
    std::memset(explosionPixels + area, 0, kExplosionSpare);

    const i32 ox = frame->ref1.x;
    const i32 oy = frame->ref1.y;
    // Facing right, the frame's left edge lies ox from x; otherwise the span is mirrored about x.
    // With ox -10 and width 32 the edge is at x - 10 or x - 22.
    const i32 x0 = facing > 0 ? wrapped(x + i64{ox} * kPixel) : wrapped(x - (i64{ox} + width) * kPixel);
    const i32 y0 = wrapped(y + i64{oy} * kPixel);
    for (i32 n = area / 16; n > 0; --n) {
        Particle* p = findFreeSlot();
        if (!p)
            return;
        i32 i = 0;
        bool found = false;
        // Sixteen misses in a row end the whole explosion, so a nearly empty frame cannot hold up
        // the loop. The picks use explosionRand and leave the rndDraw sequence alone.
        for (i32 tries = 0; tries < 16 && !found; ++tries) {
            i = explosionRand() % area;
            found = explosionPixels[i] != 0;
        }
        if (!found)
            return;
        const u8 colour = explosionPixels[i];
        // Cleared so that it cannot be picked again. Neighbours copied into a block stay, and
        // later particles can still pick or copy them.
        explosionPixels[i] = 0;
        i32 column = i % width;
        if (facing < 0)
            column = width - column;
        *p = {};
        p->x = wrapped(x0 + i64{column} * kPixel);
        p->y = wrapped(y0 + i64{i / width} * kPixel);
        if (mode == 1) {
            p->type = PARTICLE_DRIP;
            p->vy = static_cast<i32>(r() & 0x7FFF);
            p->size = static_cast<u8>(r() & 3);
            p->data[0] = kDripBirthAge;
            if ((r() & 7) == 1)
                spawnBubble(p->x, wrapped(i64{p->y} - kPixel));
        } else {
            const i32 push = mode == 2 ? 8 : 4;
            p->type = PARTICLE_DEBRIS;
            // Mode 2 gives up to about 2 pixels a tick either way and 2 to 6 upward; mode 0 gives
            // about 1 and 1 to 3.
            p->vx = push * static_cast<i32>(r() & 0x7FFF) - (mode == 2 ? 131064 : 65532);
            p->vy = push * (-16384 - static_cast<i32>(r() & 0x7FFF));
        }
        p->seen = 1;
        if (mode == 1)
            continue;
        p->size = static_cast<u8>(r() & 3);
        p->data[0] = colour;
        const u8* at = explosionPixels + i;
        if (p->size == 1) {
            p->data[1] = at[1];
            p->data[2] = at[width];
            p->data[3] = at[width + 1];
        } else if (p->size >= 2) {
            const u32 bits = r();
            for (i32 k = 1; k < 9; ++k)
                p->data[k] = (bits >> k & 1) ? at[(k / 3) * width + k % 3] : 0;
        }
    }
}

void UpdateParticles()
{
    const i32 gravity = effectsHooks.levelGravity();
    for (i32 i = 0; i < kParticleCount; ++i) {
        Particle& p = Particles[i];
        if (p.type == PARTICLE_FREE)
            continue;
        // The count is 1 at birth, 0 after a tick and 1 again once a draw finds the particle.
        // Still 0 after a draw means it was out of view.
        if (p.seen == 0 && drawnSinceUpdate) {
            freeSlot(i);
            continue;
        }
        bool lives = true;
        switch (p.type) {
        case PARTICLE_DEBRIS:
            lives = moveDebris(p, gravity);
            break;
        case PARTICLE_DRIP:
            lives = moveDrip(p, gravity);
            break;
        case PARTICLE_BUBBLE:
            lives = moveBubble(p);
            break;
        case PARTICLE_SCORE:
            step(p.x, p.vx);
            step(p.y, p.vy);
            // Speeds grow by a sixteenth a tick, so -65536 becomes -69632 and the number climbs
            // ever faster until it leaves the view.
            step(p.vy, p.vy / 16);
            step(p.vx, p.vx / 16);
            break;
        case PARTICLE_SHARD:
        case PARTICLE_SHARD_DROP:
            step(p.y, p.vy);
            step(p.x, p.vx);
            step(p.vy, belowWater(p.y) ? gravity / 8 : gravity / 2);
            break;
        default:
            break;
        }
        if (!lives) {
            freeSlot(i);
            continue;
        }
        p.seen = 0;
    }
    drawnSinceUpdate = false;
}

void DrawBubbleParticle(i32 x, i32 y, i32, u8 colour)
{
    // The colour doubles as the shape code, so an ageing bubble runs twice through disc, block,
    // pair and single pixel on its way from 71 to 64.
    shape(x, y, colour, [colour](i32 px, i32 py) { blend(px, py, colour); });
}

void DrawDripParticle(i32 x, i32 y, i32 size, u8 colour)
{
    shape(x, y, size, [colour](i32 px, i32 py) { plot(px, py, colour); });
}

ShardClip ClipShard(i32 x, i32 y, i32 quarter, i32 viewWidth, i32 viewHeight)
{
    ShardClip clip{16 * (quarter & 1), 16 * ((quarter >> 1) & 1), x, y, 16, 16};
    // At x = -5 a right-hand quarter starts at source column 21 and shows 11 columns from view x
    // 0.
    if (x < 0) {
        clip.sourceX -= x;
        clip.width += x;
        clip.x = 0;
    }
    if (y < 0) {
        clip.sourceY -= y;
        clip.height += y;
        clip.y = 0;
    }
    // A shard wholly outside ends with a width or height of zero or less, which empty() reports.
    clip.width = std::min(clip.width, viewWidth - clip.x);
    clip.height = std::min(clip.height, viewHeight - clip.y);
    return clip;
}

void DrawTileShard(i32 x, i32 y, u32 tile, i32 quarter)
{
    if (DrawTileShardCached(x, y, tile, quarter))
        return;
    const u32 word = tile & 0x1FFF;
    const u8* data = TileSet.data[word];
    if (!data)
        return;
    const ShardClip clip =
        ClipShard(x, y, quarter, static_cast<i32>(vidGameWidth), static_cast<i32>(vidGameHeight));
    if (clip.empty())
        return;
    const i32 sx = clip.sourceX, sy = clip.sourceY, columns = clip.width, rows = clip.height;
    x = clip.x;
    y = clip.y;
    const bool opaque = TileSet.flags[word] != 0;
    const bool wide = vidBitsPerPixel == 16;
    // The tile's 16-bit copy, made on first use as the layer renderer makes it.
    const u16* copy16 = !wide ? nullptr : TileCopies16[word] ? TileCopies16[word] : ConvertTileTo16(word);
    for (i32 row = 0; row < rows; ++row) {
        const i32 at = (sy + row) * 32 + sx;
        if (wide) {
            u16* out = rowAt<u16>(y + row) + x;
            for (i32 c = 0; c < columns; ++c)
                if (opaque || data[at + c])
                    out[c] = copy16[at + c];
        } else {
            u8* out = rowAt<u8>(y + row) + x;
            if (opaque) {
                std::memcpy(out, data + at, static_cast<size_t>(columns));
                continue;
            }
            for (i32 c = 0; c < columns; ++c)
                if (data[at + c])
                    out[c] = data[at + c];
        }
    }
}

void DrawLayerParticles(i32)
{
    drawnSinceUpdate = true;
    if (!vidPixels)
        return;
    const i32 w = static_cast<i32>(vidGameWidth);
    const i32 h = static_cast<i32>(vidGameHeight);
    const i32 cameraX = *effectsPlayer.cameraX;
    const i32 cameraY = *effectsPlayer.cameraY;
    for (Particle& p : Particles) {
        if (p.type == PARTICLE_FREE)
            continue;
        const i32 sx = viewPixel(p.x, cameraX);
        const i32 sy = viewPixel(p.y, cameraY);
        auto see = [&p] {
            // Saturates, so that a long pause never wraps it back to unseen.
            if (p.seen < 255)
                ++p.seen;
        };
        switch (p.type) {
        case PARTICLE_SCORE:
            if (sy >= 0 && sx > -65 && sx <= w)
                see();
            break;
        case PARTICLE_DEBRIS:
        case PARTICLE_DRIP:
        case PARTICLE_BUBBLE:
            // The shapes reach at most three pixels right and two down, and shape guards the left
            // edge, so this test keeps the unclipped plotters inside the view. A particle that
            // fails it is not marked as seen.
            if (sx < 0 || sx >= w - 4 || sy < 0 || sy >= h - 3)
                break;
            see();
            if (p.type == PARTICLE_DEBRIS)
                drawDebris(p, sx, sy);
            else if (p.type == PARTICLE_DRIP)
                DrawDripParticle(sx, sy, p.size, p.data[0]);
            else
                DrawBubbleParticle(sx, sy, p.size, p.data[0]);
            break;
        case PARTICLE_SHARD:
        case PARTICLE_SHARD_DROP:
            // These margins are wider than the 16-pixel shard, so one a little outside still
            // counts as seen and may come back in.
            if (sx > -65 && sy > -129 && sx < w + 48 && sy < h + 48) {
                see();
                DrawTileShard(sx, sy, p.tile, p.data[0]);
            }
            break;
        default:
            break;
        }
    }
}
