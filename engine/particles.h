// The level's particles: debris torn from sprites, drips, bubbles, score
// numbers and tile shards, in one fixed table. They move once per tick and
// are drawn after the playfield layer's sprites; one that the last drawn
// frame did not find on screen goes at the next tick.
#pragma once

#include "platform/types.h"

struct AnimFrame;

enum : u8 {
    PARTICLE_FREE = 0,
    PARTICLE_DEBRIS = 1,
    PARTICLE_DRIP = 2,
    PARTICLE_BUBBLE = 3,
    PARTICLE_SCORE = 6,
    PARTICLE_SHARD = 64,       // thrown outward
    PARTICLE_SHARD_DROP = 65,  // drifting right
};

struct Particle {
    i32 x, y;    // world, 16.16 pixels
    i32 vx, vy;  // 16.16 pixels per tick, positive down
    u32 tile;    // tile word of a shard
    u8 type;
    u8 size;     // shape in the low two bits
    u8 seen;     // 1 at birth, counted up by each frame that draws it, 0 after a tick
    u8 data[9];  // colour and age, the other block pixels, the shard's quarter, or the score text
};
static_assert(sizeof(Particle) == 32);

constexpr i32 kParticleCount = 1024;
extern Particle Particles[kParticleCount];

// Empties the particle table.
void ClearParticles();
// Four shards of the 32x32 tile at a tile position: mode 0 thrown outward,
// mode 1 drifting; any other mode makes none.
void SpawnTileShards(i32 tileX, i32 tileY, u32 tile, i32 mode);
// A rising score number at a 16.16 world position.
void SpawnScoreParticle(i32 x, i32 y, u32 value);
// Breaks an object's current frame into particles: mode 0 and 2 debris (2
// thrown harder), mode 1 drips and bubbles.
void ParticlePixelExplosion(i32 slot, i32 mode);
void ExplodeFrame(const AnimFrame* frame, i32 x, i32 y, i8 facing, i32 mode);
// Seeds the generator that picks the exploding pixels.
void SeedExplosionRandom(u32 seed);
// One tick for every live particle.
void UpdateParticles();
// Draws the particles of a view; the sprite queue calls it after the
// playfield layer.
void DrawLayerParticles(i32 view);

// The plotters, at view pixels of the locked back buffer.
void DrawBubbleParticle(i32 x, i32 y, i32 size, u8 colour);
void DrawDripParticle(i32 x, i32 y, i32 size, u8 colour);
void DrawTileShard(i32 x, i32 y, u32 tile, i32 quarter);

// What a shard at view position (x, y) shows of its 16x16 quarter of the
// tile on a view of viewWidth x viewHeight: the first source column and row
// within the tile, where it lands, and how much of it.
struct ShardClip {
    i32 sourceX, sourceY, x, y, width, height;
    bool empty() const { return width <= 0 || height <= 0; }
};
ShardClip ClipShard(i32 x, i32 y, i32 quarter, i32 viewWidth, i32 viewHeight);
