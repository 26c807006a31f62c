// Checksums of whole frames drawn by the effects at fixed inputs, at 8 bits
// and at 16 bits in 5-6-5 and 5-5-5: a seeded palette and background
// picture, a fixed tick, player and camera, and seeded random draws.
//
// The values were recorded from this code once each effect had been checked
// formula by formula and its pixel tests (water_test, light_map_test,
// particles_test, rotated_sprite_test) passed; they pin every remaining
// pixel, so that any change to an effect's output shows here. A failure
// prints the frame's checksum, which becomes the new value only after the
// change has been shown right by those tests.
#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/frame_image.h"
#include "engine/level_data.h"
#include "engine/light_map.h"
#include "engine/palette.h"
#include "engine/particles.h"
#include "engine/rle_image.h"
#include "engine/rotated_sprite.h"
#include "engine/sprite_library.h"
#include "engine/tests/effects_screen.h"
#include "engine/tile_set.h"
#include "engine/water.h"
#include "platform/input.h"
#include "tools/forge/writers/rle_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr i32 kPx = 65536;
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 240;
constexpr i32 kCameraX = 1000 * kPx;
constexpr i32 kCameraY = 500 * kPx;

struct Depth {
    const char* name;
    u32 bits, code;
};
constexpr Depth kDepths[3] = {{"8 bits", 8, 0}, {"5-6-5", 16, 0x565}, {"5-5-5", 16, 0x555}};

// Golden checksums at the three depths, in the order of kDepths.
using Golden = u32[3];

// 32-bit FNV-1a over the frame's pixels, row by row, each 16-bit pixel as
// its low byte then its high byte.
u32 checksum(const TestScreen& screen, u32 bits)
{
    u32 h = 2166136261u;
    auto add = [&h](u32 byte) { h = (h ^ byte) * 16777619u; };
    for (u32 y = 0; y < screen.height(); ++y)
        for (u32 x = 0; x < screen.width(); ++x) {
            const u32 p = screen.at(x, y);
            add(p & 0xFF);
            if (bits == 16)
                add(p >> 8);
        }
    return h;
}

// A fixed palette of eight ramps of 32 shades, with the blues of the water
// at 177..239 as the game's palettes have them, and 8-bit colour tables
// made for it by rule (the palette's own builder searches nearest colours,
// which is slow here and not what these frames test): a light level or a
// blend keeps a colour's ramp and moves its shade.
void buildPalette()
{
    for (u32 i = 0; i < 256; ++i) {
        u8* e = CurrentPalette + 4 * i;
        const u32 ramp = (i % 32) * 8;
        const u32 hue = i / 32;
        e[0] = static_cast<u8>(hue & 1 ? ramp : ramp / 3);
        e[1] = static_cast<u8>(hue & 2 ? ramp : ramp / 2);
        e[2] = static_cast<u8>(hue & 4 ? ramp : ramp / 4);
        if (i >= 177 && i <= 239) {
            e[0] = static_cast<u8>((i - 177) * 2);
            e[1] = static_cast<u8>(40 + (i - 177) * 3);
            e[2] = static_cast<u8>(80 + (i - 177) * 2);
        }
        e[3] = 0;
    }
    auto shade = [](u32 i, u32 s) { return static_cast<u8>(i / 32 * 32 + std::min<u32>(s, 31)); };
    for (u32 j = 0; j < LIGHT_LEVELS_8; ++j)
        for (u32 i = 0; i < 256; ++i) {
            const u32 level = std::min<u32>(j, 127);
            LightTables8[j][i] = shade(i, (i % 32) * level / 64 + (level > 64 ? (level - 64) / 8 : 0));
        }
    for (u32 t = 0; t < TINT_LEVELS; ++t)
        for (u32 i = 0; i < 256; ++i)
            TintTables[t][i] = static_cast<u8>(177 + std::min<u32>(62, (i % 32) * (t + 16) / 16));
    for (u32 p = 0; p < 256; ++p)
        for (u32 j = 0; j < 256; ++j)
            BlendTable[p][j] = shade(p, (2 * (p % 32) + j % 32) / 3);
}

class EffectGoldens : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildPalette();
        ResetEffectsInputs();
        effectsPlayer = FieldsOf(player);
        player.cameraX = kCameraX + 0x8000;
        player.cameraY = kCameraY;
        player.lightTarget = 40;
        HardwareAvailable = 0;
        WaterLine = kNoWater;
        ViewportCount = 1;
        ViewportWidth = kWidth;
        ViewportHeight = kHeight;
    }
    void TearDown() override
    {
        WaterLine = kNoWater;
        ResetEffectsInputs();
        std::memset(TileCopies16, 0, sizeof TileCopies16);
        vidPixelFormat = {};
    }

    // The screen of a depth with its tables and the background picture.
    void prepare(TestScreen& screen, const Depth& d)
    {
        if (d.bits == 16)
            SetPixelFormat16(d.code);
        else
            vidPixelFormat = {};
        ApplyPalette();  // the luminance, and the pixel tables at 16 bits
        if (d.bits == 16)
            BuildWaterGradient16();
        std::memset(TileCopies16, 0, sizeof TileCopies16);
        BuildWaterRemap8(player.lightTarget);
        BuildNoiseTable();
        paint(screen);
    }
    // Soft diagonal bands of the palette's ramps with a little seeded noise,
    // so that moved, tinted and lit pixels all differ from their neighbours.
    static void paint(TestScreen& screen)
    {
        std::mt19937 random(42);
        for (u32 y = 0; y < screen.height(); ++y)
            for (u32 x = 0; x < screen.width(); ++x) {
                const u32 band = (x + 2 * y) / 24 % 8;
                const u8 index = static_cast<u8>(32 * band + (x / 3 + y / 5) % 24 + random() % 8);
                screen.set(x, y, vidBitsPerPixel == 16 ? PixelTable16[index] : index);
            }
    }

    // Draws the case at every depth and compares the frames' checksums.
    template <class Draw>
    void expectGolden(const char* name, const Golden& want, Draw draw)
    {
        for (u32 k = 0; k < 3; ++k) {
            const Depth& d = kDepths[k];
            SCOPED_TRACE(std::string(name) + " at " + d.name);
            TestScreen screen(kWidth, kHeight, d.bits);
            prepare(screen, d);
            draw(screen);
            EXPECT_TRUE(screen.guardsIntact());
            const u32 got = checksum(screen, d.bits);
            EXPECT_EQ(got, want[k]) << std::hex << std::showbase << "checksum " << got;
        }
    }

    EffectsPlayerValues player;
};

TEST_F(EffectGoldens, Water)
{
    static u32 tick;
    effectsHooks.gameTicks = [] { return tick; };
    struct Case {
        const char* name;
        i32 lineRow;  // the water line's view row
        bool lowDetail;
        Golden want;
    } cases[] = {
        {"water", 90, false, {0x8efad4c, 0xc48b75d4, 0xc80daa5b}},
        {"surface band cut at the top", -6, false, {0xa93fef20, 0x33e2a33d, 0xb793a08d}},
        {"low detail", 91, true, {0x437f99bb, 0x35773a52, 0xb72362c}},
    };
    for (const Case& c : cases) {
        static bool lowDetail;
        lowDetail = c.lowDetail;
        effectsHooks.lowDetail = [] { return lowDetail; };
        WaterLine = kCameraY + c.lineRow * kPx + 0x4000;
        tick = 1234;
        expectGolden(c.name, c.want, [](TestScreen&) { DrawWater(0); });
    }
}

TEST_F(EffectGoldens, LightMapPass)
{
    static u32 tick;
    effectsHooks.gameTicks = [] { return tick; };
    // The player at view pixel (150, 110), his own light on, moving, in the
    // glow of sub-state 4, while the level's darkness drifts toward 44.
    player.x = kCameraX + 150 * kPx;
    player.y = kCameraY + 110 * kPx;
    player.speedX = 3 * kPx;
    player.speedY = -2 * kPx;
    player.lightOn = 1;
    player.lightTarget = 44;
    player.lightKind = 7;
    player.lightFlag = 1;
    player.presence = 1;
    player.motionGlow = 12;
    player.subState = 4;
    player.subStateTimer = 20;
    // Lights of every kind the objects give, the flicker among them.
    effectsHooks.objectLights = [](ObjectLight* out, i32 capacity) {
        static const ObjectLight lights[] = {
            {kCameraX + 60 * kPx, kCameraY + 60 * kPx, 0, 4, 0},    // flicker
            {kCameraX + 250 * kPx, kCameraY + 50 * kPx, 0, 9, 12},  // bright ring
            {kCameraX + 200 * kPx, kCameraY + 180 * kPx, 0, 3, 10},
            {kCameraX + 100 * kPx, kCameraY + 200 * kPx, 1, 0, 0},  // special draw mode
            {kCameraX + 280 * kPx, kCameraY + 150 * kPx, 0, 5, 8},
            {kCameraX + 30 * kPx, kCameraY + 220 * kPx, 0, 2, 0},
            {kCameraX + 300 * kPx, kCameraY + 20 * kPx, 0, 8, 20},
            {kCameraX + 180 * kPx, kCameraY + 30 * kPx, 0, 7, 1},
        };
        const i32 n = std::min<i32>(capacity, std::size(lights));
        std::copy_n(lights, n, out);
        return n;
    };
    const Golden want = {0xd834c9fd, 0x92a6bb2b, 0x625c0e3f};
    expectGolden("light map", want, [this](TestScreen& screen) {
        rndSeed(17);
        std::memset(LightMap, 64, sizeof LightMap);
        player.lightLevel = 56;
        // The trail: the last 64 ticks walked along a diagonal.
        for (u32 t = 440; t < 504; ++t)
            RecordPlayerTrail(0, kCameraX + (80 + 2 * i32(t - 440)) * kPx, kCameraY + (180 - i32(t - 440)) * kPx, t);
        // Three frames, each over the same picture; the map carries over.
        for (tick = 500; tick < 503; ++tick) {
            paint(screen);
            DrawLightMap(0);
        }
    });
}

TEST_F(EffectGoldens, ATableOfLiveParticles)
{
    // A floor 200 pixels down the view and a wall 300 across; water from
    // view row 100.
    effectsHooks.levelGravity = [] { return 0x6000; };
    effectsHooks.isSolidAt = [](i32 x, i32 y) { return i32{y >= kCameraY + 200 * kPx || x >= kCameraX + 300 * kPx}; };
    WaterLine = kCameraY + 100 * kPx;

    static u8 tilePixels[2][1024];
    std::mt19937 random(8);
    for (auto& tile : tilePixels)
        for (u8& p : tile)
            p = random() % 5 ? static_cast<u8>(random()) : 0;
    ResetTileSet();
    TileSet.data[300] = tilePixels[0];
    TileSet.data[301] = tilePixels[1];
    TileSet.flags[301] = 1;

    forge::SpriteImage sprite{40, 30, forge::Bytes(40 * 30), {}, 0, false};
    for (u8& p : sprite.pixels)
        p = random() % 4 ? static_cast<u8>(1 + random() % 255) : 0;
    const forge::Bytes image = forge::rleImage(sprite);
    AnimFrame frame{};
    frame.width = 40;
    frame.height = 30;
    frame.ref1 = {-20, -15};
    frame.image = image.data() + kRleHeaderSize;

    auto fill = [&frame] {
        ClearParticles();
        SeedExplosionRandom(7);
        rndSeed(11);
        i32 live = 0;
        for (i32 round = 0; live < kParticleCount && round < 200; ++round) {
            const i32 x = kCameraX + (30 + 37 * round % 260) * kPx;
            const i32 y = kCameraY + (20 + 53 * round % 170) * kPx;
            ExplodeFrame(&frame, x, y, round % 2 ? 1 : -1, round % 3);
            if (round % 4 == 0) {
                SpawnTileShards((kCameraX / kPx + 40 + 11 * round % 240) / 32, (kCameraY / kPx + 30) / 32 + round % 5,
                                300 + round % 2, round / 4 % 2);
                SpawnScoreParticle(x, y, 100u * u32(round) + 7u);
            }
            live = 0;
            for (const Particle& p : Particles)
                live += p.type != PARTICLE_FREE;
        }
        return live;
    };
    const Golden want = {0x3c212e, 0xcde39683, 0x99087523};
    expectGolden("particles", want, [&](TestScreen& screen) {
        ASSERT_EQ(fill(), kParticleCount);
        for (i32 step = 0; step < 3; ++step) {
            UpdateParticles();
            paint(screen);
            DrawLayerParticles(0);
        }
    });
    ClearParticles();
    ResetTileSet();
}

TEST_F(EffectGoldens, RotatedSprites)
{
    forge::SpriteImage sprite{48, 36, forge::Bytes(48 * 36), {}, 0, false};
    std::mt19937 random(3);
    for (u8& p : sprite.pixels)
        p = random() % 6 ? static_cast<u8>(1 + random() % 255) : 0;
    const forge::Bytes image = forge::rleImage(sprite);
    AnimFrame frame{};
    frame.width = 48;
    frame.height = 36;
    frame.origin = {-24, -18};
    frame.image = image.data() + kRleHeaderSize;
    struct Case {
        const char* name;
        i8 angle;
        u8 scale;
        i32 x, y;
        Golden want;
    } cases[] = {
        {"upright", 0, 64, 100, 80, {0xb00d1699, 0x6375f02d, 0x236aebaa}},
        {"a small turn", 23, 64, 160, 120, {0x1a8c52a8, 0xa55dd079, 0x63b96428}},
        {"a quarter turn, larger", 64, 48, 60, 60, {0xf8dd2d06, 0x509fd1d9, 0x20c7e09f}},
        {"turned back, smaller", -90, 100, 200, 100, {0xb931f808, 0xa3a95d69, 0xdcd70f15}},
        {"half a turn, double size", -128, 32, 160, 120, {0x9df7b131, 0xc7c998e8, 0x46665b20}},
        {"cut at the left and the bottom", -37, 200, 4, 236, {0x1f2e6bc8, 0x234f7e9a, 0x2666bd2e}},
        {"large, cut at the top and the right", 77, 20, 300, -10, {0x41975063, 0xa0a165a7, 0xc4eec4b9}},
    };
    for (const Case& c : cases)
        expectGolden(c.name, c.want, [&](TestScreen&) { DrawRotatedFrame(c.x * kPx, c.y * kPx, c.angle, c.scale, &frame); });
    ForgetFrameBitmaps();
}

}  // namespace
