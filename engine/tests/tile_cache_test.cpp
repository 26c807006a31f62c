// The hardware path over the video stand-in's memory surfaces: frames drawn
// through the tile cache must equal, byte for byte, the frames the software
// drawers make of the same views at the same times.
#include "engine/animated_tiles.h"
#include "engine/display.h"
#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/load_report.h"
#include "engine/palette.h"
#include "engine/particles.h"
#include "engine/tests/data_folder.h"
#include "engine/tests/random_world.h"
#include "engine/tile_cache.h"
#include "engine/tile_set.h"
#include "platform/input.h"
#include "platform/video.h"
#include "platform/video_internal.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace random_world;

constexpr u32 kWidth = 320;
constexpr u32 kHeight = 240;

u64 clockMs = 0;
u64 readClock() { return clockMs; }

bool fatalShown = false;
std::string fatalText;
void recordFatal(const char* message)
{
    fatalShown = true;
    fatalText = message;
}

struct View {
    ViewRect rect;
    i32 cameraX, cameraY;  // pixels
};
using FrameViews = std::vector<View>;

// Where two frames first differ, or "" when they are the same.
std::string firstDifference(const std::vector<u8>& a, const std::vector<u8>& b, i32 pitch)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "row " + std::to_string(i / pitch) + ", byte " + std::to_string(i % pitch);
    return a.size() == b.size() ? "" : "sizes";
}

// A full-screen display of the stand-in built in memory, with direct access
// and hardware blits, as the game would have it on a machine with video
// memory.
class TileCache : public ::testing::TestWithParam<Depth> {
protected:
    void SetUp() override
    {
        displayHooks.hardwareAcceleration = [] { return true; };
        displayHooks.fatalError = recordFatal;
        fatalShown = false;
        const Depth& depth = GetParam();
        VidMode mode{};
        mode.width = kWidth;
        mode.height = kHeight;
        mode.bpp = static_cast<u8>(depth.bpp);
        mode.kind = VIDMODE_DDRAW;
        mode.access = VAM_DIRECT;
        mode.flipCount = 2;
        mode.backCount = 1;
        if (depth.bpp == 16) {
            mode.matchMasks = 1;
            mode.redMask = depth.format.redMask;
            mode.greenMask = depth.format.greenMask;
            mode.blueMask = depth.format.blueMask;
        }
        vidCurrentMode = mode;
        vidRequestedMode = mode;
        vidGameWidth = kWidth;
        vidGameHeight = kHeight;
        vidBitsPerPixel = depth.bpp;
        vidPixelShift = depth.bpp / 16;
        vidPixelFormat = depth.format;
        ASSERT_TRUE(vidCreateFlipChain(mode));
        vidInitBlitters();
        ClearParticles();
    }
    void TearDown() override
    {
        winSetClockSource(nullptr, 0);
        UnloadLevel();
        ReleaseTileCache();
        ClearParticles();
        vidCloseDisplay(false);
        vidCurrentMode.kind = 255;
        vidRequestedMode = {};
        vidBitsPerPixel = 0;
        vidVideoSurfaceLimit = ~0u;
        TileCacheLimit = TILE_CACHE_DEFAULT;
        HardwareAvailable = 0;
        FramePixels = nullptr;
        winSetClockSource(nullptr, 0);
    }

    // Loads on the real clock (loading pumps the window, whose waits need
    // time to pass), then drives the clock from clockMs.
    void load(const forge::Level& level, const forge::TileSetFile& tiles)
    {
        winSetClockSource(nullptr, 0);
        folder.write("Level.lvl", forge::writeLevel(level));
        folder.write("Tiles.til", forge::writeTileSet(tiles));
        ASSERT_EQ(LoadLevel(folder.path("Level").c_str()), 0) << LastLoadFailure();
        ASSERT_EQ(LoadTileSet("Tiles"), 0) << LastLoadFailure();
        ClearTileWorkTable();
        ApplyPalette();
        clockMs = 1000;
        winSetClockSource(readClock, 1000);
    }

    // One frame into the flip chain's back surface, through the cache or in
    // software, the surface first filled with a pattern.
    std::vector<u8> frame(bool cached, const FrameViews& views)
    {
        HardwareAvailable = cached ? 1 : 0;
        VidSurface* back = vidGetSurface(VID_FLIP_CHAIN, 1);
        const size_t bytes = size_t(back->storePitch) * back->height;
        for (size_t i = 0; i < bytes; ++i)
            back->store[i] = static_cast<u8>(i * 7 + 3);
        EXPECT_TRUE(vidLock(back));
        vidPixels = FramePixels = back->pixels;
        vidPitch = FramePitch = back->pitch;
        for (size_t v = 0; v < views.size(); ++v) {
            SetLayerScroll(views[v].cameraX * 65536, views[v].cameraY * 65536);
            DrawLayers(static_cast<i32>(v), views[v].rect);
            EXPECT_EQ(vidPixels, back->pixels) << "the back surface is published again";
        }
        EXPECT_NE(back->pixels, nullptr) << "the back surface is left locked";
        std::vector<u8> out(back->store, back->store + bytes);
        vidUnlock(back);
        vidPixels = FramePixels = nullptr;
        vidPitch = FramePitch = 0;
        return out;
    }
    i32 pitch() const { return static_cast<i32>(vidGetSurface(VID_FLIP_CHAIN, 1)->storePitch); }

    // Draws the frames at their times through the cache, keeping it from one
    // to the next, then again in software, and compares them.
    void expectFramesMatch(const std::vector<FrameViews>& frames, u32 stepMs, const std::string& what)
    {
        std::vector<std::vector<u8>> cached;
        for (size_t i = 0; i < frames.size(); ++i) {
            clockMs = 1000 + i * stepMs;
            UpdateAnimatedTiles();
            cached.push_back(frame(true, frames[i]));
        }
        entriesUsed = TileCacheEntryCount();
        for (size_t i = 0; i < frames.size(); ++i) {
            clockMs = 1000 + i * stepMs;
            UpdateAnimatedTiles();
            ASSERT_EQ(firstDifference(cached[i], frame(false, frames[i]), pitch()), "")
                << what << " frame " << i;
        }
    }

    testing_support::ScopedOverride<DisplayHooks> keep{displayHooks};
    DataFolder folder;
    u32 entriesUsed = 0;  // entries of the cache that drew the frames
};

// A few drips: particles drawn after the playfield layer's sprites, so that
// the nearer layers must cover them in both paths.
void addDrips(std::mt19937& random)
{
    for (int i = 0; i < 40; ++i) {
        Particle& p = Particles[i];
        p = {};
        p.type = PARTICLE_DRIP;
        p.size = 3;
        p.seen = 1;
        p.data[0] = static_cast<u8>(1 + random() % 255);
        p.x = static_cast<i32>(8 + random() % (kWidth - 16)) << 16;
        p.y = static_cast<i32>(8 + random() % (kHeight - 16)) << 16;
    }
}

// Views of the whole screen, one above the other, and side by side, with
// sizes that leave sections cut at the right and bottom edges.
FrameViews randomViews(std::mt19937& random, int layout)
{
    auto camera = [&random](ViewRect rect) {
        return View{rect, static_cast<i32>(random() % 3000) - 1200, static_cast<i32>(random() % 2000) - 800};
    };
    switch (layout) {
    case 0: return {camera({0, 0, 320, 240})};
    case 1: return {camera({0, 0, 320, 120}), camera({0, 120, 320, 240})};
    case 2: return {camera({0, 0, 160, 240}), camera({160, 0, 320, 240})};
    default: return {camera({0, 0, 150, 110}), camera({160, 0, 310, 110}), camera({0, 120, 150, 230}),
                     camera({160, 120, 310, 230})};
    }
}

TEST_P(TileCache, FramesThroughTheCacheEqualTheSoftwareFrames)
{
    struct Case {
        i32 limit;
        const char* name;
    } cases[] = {{TILE_CACHE_DEFAULT, "default"}, {2, "-MAXCACHE2"}};
    for (const Case& c : cases) {
        for (u32 seed = 1; seed <= 6; ++seed) {
            RandomWorld world = randomWorld(seed);
            // The cache mirrors a tile's own image: the software frame shows
            // the same only where the level has the mirrored copy.
            world.level.flipCopy.assign(4096, 1);
            load(world.level, world.tiles);
            TileCacheLimit = c.limit;
            std::mt19937 random(seed * 31);
            addDrips(random);
            // Animated tiles run at 10 and 25 frames a second: steps of
            // 130 ms change them at nearly every frame.
            std::vector<FrameViews> frames;
            for (int i = 0; i < 8; ++i)
                frames.push_back(randomViews(random, (i + static_cast<int>(seed)) % 4));
            expectFramesMatch(frames, 130, std::string(c.name) + " seed " + std::to_string(seed));
            EXPECT_EQ(entriesUsed, static_cast<u32>(c.limit));
            ClearParticles();
            winSetClockSource(nullptr, 0);
            UnloadLevel();
        }
    }
}

TEST_P(TileCache, AStillViewKeepsItsEntriesAndAnimatedCellsFollowTheClock)
{
    RandomWorld world = randomWorld(3);
    world.level.flipCopy.assign(4096, 1);
    load(world.level, world.tiles);
    // The same view for ten seconds: the entries are reused, the animated
    // cells redrawn as time passes.
    const FrameViews still = {{{0, 0, 320, 240}, 40, 20}};
    expectFramesMatch(std::vector<FrameViews>(12, still), 900, "still");
}

// Layer 7 a solid colour behind layer 3, whose sections hold: four opaque
// tiles; three opaque and a transparent one; an empty word and a word
// without an image between opaque tiles.
forge::Level cellLevel()
{
    forge::Level level;
    level.tileSet = "Tiles";
    level.tileTypes.assign(8192, 0);
    level.layers[7] = {true, 3, 12, 8, 0x10000, 0x10000, std::vector<u16>(96, 4)};
    level.layers[3] = {true, 3, 12, 8, 0x10000, 0x10000, {}};
    const u16 rows[3][4] = {{1, 2, 1, 2}, {1, 2, 3, 1}, {1, 0, 30, 2}};
    for (u32 r = 0; r < 8; ++r)
        for (u32 c = 0; c < 12; ++c)
            level.layers[3].tiles.push_back(rows[r % 3][c % 4]);
    return level;
}

forge::TileSetFile cellTiles()
{
    forge::TileSetFile set;
    for (u32 i = 0; i < 1024; ++i)
        set.palette[i] = static_cast<u8>(i * 37 + 5);
    set.tiles = {forge::Tile{}, forge::solidTile(20), forge::solidTile(30), forge::solidTile(40, 12),
                 forge::solidTile(50)};
    return set;
}

u32 pixelAt(const std::vector<u8>& frame, i32 pitch, i32 x, i32 y)
{
    const u8* p = frame.data() + ptrdiff_t(y) * pitch + ptrdiff_t(x) * (vidBitsPerPixel / 8);
    return vidBitsPerPixel == 8 ? *p : u32{p[0]} | u32{p[1]} << 8;
}

TEST_P(TileCache, OpaqueSectionsCopyOthersUseTheColourKey)
{
    load(cellLevel(), cellTiles());
    const FrameViews views = {{{0, 0, 320, 240}, 0, 0}};
    const std::vector<u8> cached = frame(true, views);
    const u32 opaque = LayerRows[3][0][0], keyed = LayerRows[3][1][0], holes = LayerRows[3][2][0];
    EXPECT_EQ(TileCacheSectionMethod(opaque), 1);
    EXPECT_EQ(TileCacheSectionMethod(keyed), 2);
    EXPECT_EQ(TileCacheSectionMethod(holes), 2);
    // Word 0 and word 30 (no image) show layer 7 through them.
    const u32 background = vidBitsPerPixel == 8 ? 50 : SolidPixelTable16[50];
    EXPECT_EQ(pixelAt(cached, pitch(), 32 + 5, 64 + 5), background);
    EXPECT_EQ(pixelAt(cached, pitch(), 64 + 31, 64 + 31), background);
    EXPECT_EQ(pixelAt(cached, pitch(), 96 + 3, 64 + 3), vidBitsPerPixel == 8 ? 30 : SolidPixelTable16[30]);
    // The transparent tile's right part shows the background too.
    EXPECT_EQ(pixelAt(cached, pitch(), 64 + 20, 32 + 7), background);
    EXPECT_EQ(pixelAt(cached, pitch(), 64 + 2, 32 + 7), vidBitsPerPixel == 8 ? 40 : SolidPixelTable16[40]);
    EXPECT_EQ(firstDifference(cached, frame(false, views), pitch()), "");
}

TEST_P(TileCache, AChangedTileIsRenderedAgainWhenItsSectionIsInvalidated)
{
    load(cellLevel(), cellTiles());
    const FrameViews views = {{{0, 0, 320, 240}, 0, 0}};
    frame(true, views);
    const u32 section = LayerRows[3][0][0];
    // What an object that breaks a tile does to the playfield.
    const_cast<u16*>(TileSections)[4 * section + 1] = 3;
    InvalidateCacheSection(section, 1u << 1);
    InvalidateCacheSection(TileSectionCount, 15);  // out of range: nothing
    InvalidateCacheSection(~0u, 15);
    EXPECT_EQ(TileCacheSectionMethod(section), 2);
    const std::vector<u8> cached = frame(true, views);
    EXPECT_EQ(firstDifference(cached, frame(false, views), pitch()), "");
}

TEST_P(TileCache, ALostSurfaceRebuildsTheCacheAndTheFrameStaysRight)
{
    RandomWorld world = randomWorld(5);
    world.level.flipCopy.assign(4096, 1);
    load(world.level, world.tiles);
    const FrameViews views = {{{0, 0, 320, 120}, 100, 50}, {{0, 120, 320, 240}, 700, 90}};
    UpdateAnimatedTiles();
    frame(true, views);
    const u32 entries = TileCacheEntryCount();
    // A display switch took the video memory: every entry's pixels are gone.
    vidLoseVideoSurfaces();
    const std::vector<u8> cached = frame(true, views);
    EXPECT_EQ(TileCacheEntryCount(), entries);
    EXPECT_EQ(firstDifference(cached, frame(false, views), pitch()), "");
}

TEST_P(TileCache, WithoutVideoMemoryForEntriesTheViewIsDrawnInSoftware)
{
    RandomWorld world = randomWorld(7);
    world.level.flipCopy.assign(4096, 1);
    load(world.level, world.tiles);
    // Room for the particles' surface only.
    vidVideoSurfaceLimit = 1;
    const FrameViews views = {{{0, 0, 320, 240}, 300, 100}};
    UpdateAnimatedTiles();
    const std::string errorBefore = vidGetErrorText();
    const std::vector<u8> cached = frame(true, views);
    EXPECT_TRUE(TileCacheActive());
    EXPECT_EQ(TileCacheEntryCount(), 0u);
    EXPECT_EQ(vidGetErrorText(), errorBefore) << "failed creations leave no error text";
    EXPECT_EQ(firstDifference(cached, frame(false, views), pitch()), "");
    EXPECT_FALSE(fatalShown);

    // Without even the particles' surface the cache cannot start.
    vidVideoSurfaceLimit = 0;
    frame(true, views);
    EXPECT_TRUE(fatalShown);
    EXPECT_EQ(fatalText,
              "Cannot create a tiles cache surface sized 256x32 in the video memory.\n\nReason: Out of Video Memory");
}

TEST_P(TileCache, ALimitOfTwoEntriesEvictsTheOldestSections)
{
    load(cellLevel(), cellTiles());
    TileCacheLimit = 2;
    const FrameViews views = {{{0, 0, 320, 240}, 0, 0}};
    frame(true, views);
    EXPECT_EQ(TileCacheEntryCount(), 2u);
    // At most two sections hold an entry at a time: the last ones drawn.
    u32 cachedSections = 0;
    for (u32 s = 0; s < TileSectionCount; ++s)
        cachedSections += TileCacheSectionRow(s) >= 0 ? 1 : 0;
    EXPECT_GE(cachedSections, 1u);
    EXPECT_LE(cachedSections, 2u);
    EXPECT_EQ(TileCacheSectionRow(LayerRows[3][7][2]) >= 0, true) << "the last section drawn is cached";
    EXPECT_EQ(firstDifference(frame(true, views), frame(false, views), pitch()), "");
}

TEST_P(TileCache, TheSoftwarePathReleasesTheCacheAndKeepsTheTileCopies)
{
    load(cellLevel(), cellTiles());
    const FrameViews views = {{{0, 0, 320, 240}, 0, 0}};
    frame(false, views);
    const u16* copy = TileCopies16[1];
    frame(true, views);
    EXPECT_TRUE(TileCacheActive());
    const std::vector<u8> software = frame(false, views);
    EXPECT_FALSE(TileCacheActive());
    // The copies made before stay valid and in use.
    EXPECT_EQ(TileCopies16[1], copy);
    if (vidBitsPerPixel == 16) {
        EXPECT_EQ(copy[0], SolidPixelTable16[20]);
    }
    EXPECT_EQ(pixelAt(software, pitch(), 0, 0), vidBitsPerPixel == 8 ? 20 : SolidPixelTable16[20]);
}

TEST_P(TileCache, TileShardsComeFromTheEightTilesUsedLast)
{
    RandomWorld world = randomWorld(2);
    world.level.flipCopy.assign(4096, 1);
    load(world.level, world.tiles);
    // Twelve tiles for eight slots, quarters of each, some cut by the edges.
    std::mt19937 random(77);
    for (u32 i = 0; i < 36; ++i) {
        Particle& p = Particles[i];
        p = {};
        p.type = i % 2 ? PARTICLE_SHARD : PARTICLE_SHARD_DROP;
        p.seen = 1;
        p.tile = 1 + i % 12 + (i % 5 == 0 ? kMirrorBit : 0);
        p.data[0] = static_cast<u8>(i % 4);
        p.x = (static_cast<i32>(random() % (kWidth + 40)) - 20) << 16;
        p.y = (static_cast<i32>(random() % (kHeight + 40)) - 20) << 16;
    }
    const FrameViews views = {{{0, 0, 320, 240}, 0, 0}};
    UpdateAnimatedTiles();
    const std::vector<u8> cached = frame(true, views);
    const std::vector<u8> again = frame(true, views);
    EXPECT_EQ(firstDifference(cached, again, pitch()), "");
    vidLoseVideoSurfaces();
    EXPECT_EQ(firstDifference(frame(true, views), cached, pitch()), "");
    EXPECT_EQ(firstDifference(cached, frame(false, views), pitch()), "");
}

INSTANTIATE_TEST_SUITE_P(Depths, TileCache, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string("Bits") + info.param.name; });

}  // namespace
