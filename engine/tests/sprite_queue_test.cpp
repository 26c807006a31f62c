/*
 * Checks the path of a sprite from a draw request to pixels. The Draw calls turn world positions
 * into queue entries, using the view that a hook reports, and DrawSpriteQueue later passes the
 * entries of one layer and viewport to the blitters. Early tests read the queue directly; later
 * ones compare the screen with the same blitter calls made by hand, or with a recorded checksum.
 * The queue, screen size, colour tables and blitter table are globals, so a test that draws must
 * call SetBlitters for its depth first. The back buffer's fill and clear are checked as well.
 */
#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/palette.h"
#include "engine/rle_image.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "engine/tests/data_folder.h"
#include "engine/tests/test_screen.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/rle_encoder.h"

#include "platform/tests/platform_testing.h"
#include "tests/support/fnv1a.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>

using forge::Bytes;

namespace {

constexpr i32 W = 64, H = 48;
// One pixel in the 16.16 fixed point that world positions use.
constexpr i32 kPixel = 65536;

// Frames over images made by the run-length writer; they live as long as
// the fixture.
class Frames {
public:
    // The returned pointer stays valid while further frames are made, because a deque does not
    // move its elements when it grows at the end. In a vector, a later make could leave earlier
    // pointers dangling.
    const AnimFrame* make(const forge::SpriteImage& sprite, i16 originX = 0, i16 originY = 0)
    {
        images_.push_back(forge::rleImage(sprite));
        AnimFrame& f = frames_.emplace_back();
        f.width = sprite.width;
        f.height = sprite.height;
        f.origin = {originX, originY};
        // The image pointer skips the header and addresses the first row, in the same way as the
        // frames of a loaded library.
        f.image = images_.back().data() + kRleHeaderSize;
        return &f;
    }

private:
    std::deque<Bytes> images_;
    std::deque<AnimFrame> frames_;
};

forge::SpriteImage sprite(u16 w, u16 h, u8 colour, u8 flags = 0)
{
    forge::SpriteImage s = forge::solidSprite(w, h, colour);
    s.flags = flags;
    return s;
}

// The view and the object the hooks report.
i32 ViewX, ViewY;
// The answer of the localView hook; false stands for no player in play, and then nothing may be
// queued.
bool InPlay;
ObjectSprite Object;

class SpriteQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A view away from the world's origin, so that world and screen positions cannot be mixed
        // up unnoticed.
        ViewX = 100 * kPixel;
        ViewY = 50 * kPixel;
        InPlay = true;
        Object = {};
        spriteQueueHooks.localView = [](i32* x, i32* y) {
            *x = ViewX;
            *y = ViewY;
            return InPlay;
        };
        // Slot 7 is the one slot with an object; for another number the false result must be
        // obeyed although out has been filled.
        spriteQueueHooks.objectSprite = [](i32 slot, ObjectSprite* out) {
            *out = Object;
            return slot == 7;
        };
        CatchUpTick = 0;
        vidGameWidth = W;
        vidGameHeight = H;
        ResetSpriteQueue();
    }
    // The queue and CatchUpTick outlive the fixture, and a catch-up tick left on would silently
    // empty the queue of a later test.
    void TearDown() override
    {
        ResetSpriteQueue();
        CatchUpTick = 0;
    }

    testing_support::ScopedOverride<SpriteQueueHooks> keep{spriteQueueHooks};

    // World position of screen pixel (x, y).
    static i32 worldX(i32 x) { return ViewX + x * kPixel; }
    // Uses the view as it is at the time of the call, so a test that moves ViewX gets positions
    // for the new view.
    static i32 worldY(i32 y) { return ViewY + y * kPixel; }

    Frames frames;
};

}  // namespace

TEST_F(SpriteQueueTest, DrawSpritePlacesTheFrameByItsOriginInTheView)
{
    const AnimFrame* f = frames.make(sprite(4, 3, 9), 2, -1);
    // The half pixel of 0x8000 is dropped: column 10 plus origin 2 gives 12, and row 20 plus
    // origin -1 gives 19.
    DrawSprite(worldX(10) + 0x8000, worldY(20), 5, 1, SPRITE_PLAYER_COLOURS, 2, f);
    DrawSprite(worldX(10), worldY(20), 3, -1, SPRITE_PLAIN, 0, f);
    ASSERT_EQ(SpriteQueueCount, 2);
    const SpriteQueueEntry& a = SpriteQueue[0];
    EXPECT_EQ(a.x, 12);
    EXPECT_EQ(a.y, 19);
    EXPECT_EQ(a.frame, f);
    EXPECT_EQ(a.param, 2);
    EXPECT_EQ(a.facing, 1);
    EXPECT_EQ(a.typeView, SPRITE_PLAYER_COLOURS);
    EXPECT_EQ(a.layer, 5);
    EXPECT_EQ(SpriteQueue[1].x, 8);  // mirrored: the origin counts leftwards
    EXPECT_EQ(SpriteQueue[1].facing, -1);
    EXPECT_EQ(SpriteLayerUsed[5], 1u);
    EXPECT_EQ(SpriteLayerUsed[3], 1u);
    EXPECT_EQ(SpriteLayerUsed[0], 0u);

    // Truncation toward zero on both sides of the origin.
    ViewX = -3 * kPixel - 5;
    // The view lies slightly left of -3 pixels. Truncated it is -3, so x is 0 + 3 + 2 = 5;
    // rounding down would make it -4 and x 6.
    DrawSprite(kPixel / 2, worldY(0), 0, 1, SPRITE_PLAIN, 0, f);
    EXPECT_EQ(SpriteQueue[2].x, 0 - (-3) + 2);

    ResetSpriteQueue();
    EXPECT_EQ(SpriteQueueCount, 0);
    EXPECT_EQ(SpriteLayerUsed[5], 0u);
}

TEST_F(SpriteQueueTest, OnlyVisibleFramesOfAPlayerInPlayAreQueued)
{
    const AnimFrame* f = frames.make(sprite(4, 3, 9));
    // The frame is 4 by 3. Unmirrored at x -4 its right edge is 0 and it is still queued; at -5 it
    // is dropped. Mirrored it extends leftwards, so at W + 4 its left edge is W, which is outside,
    // and at W + 3 it is just inside.
    struct Case {
        const char* what;
        i32 x, y, facing;
        bool queued;
    } cases[] = {
        {"inside", 10, 10, 1, true},
        {"right edge at column 0", -4, 10, 1, true},
        {"wholly left", -5, 10, 1, false},
        {"at the right edge", W, 10, 1, false},
        {"below", 10, H, 1, false},
        {"bottom edge at row 0", 10, -3, 1, true},
        {"above", 10, -4, 1, false},
        {"mirrored at column 0", 0, 10, -1, false},
        {"mirrored at column 1", 1, 10, -1, true},
        {"mirrored left edge at the right", W + 4, 10, -1, false},
        {"mirrored left edge just inside", W + 3, 10, -1, true},
    };
    for (const Case& c : cases) {
        ResetSpriteQueue();
        DrawSprite(worldX(c.x), worldY(c.y), 3, c.facing, SPRITE_PLAIN, 0, f);
        EXPECT_EQ(SpriteQueueCount, c.queued ? 1 : 0) << c.what;
    }

    ResetSpriteQueue();
    InPlay = false;
    DrawSprite(worldX(10), worldY(10), 3, 1, SPRITE_PLAIN, 0, f);
    DrawSpritePlain(worldX(10), worldY(10), 3, SPRITE_EFFECT_6, nullptr, 0);
    DrawSpriteRotated(worldX(10), worldY(10), 3, 0, 64, f, 0);
    // Gives the object a valid frame, so that the missing player is the one reason left for
    // DrawObject to queue nothing.
    Object.frame = f;
    DrawObject(7);
    EXPECT_EQ(SpriteQueueCount, 0);

    // In play again, so that from here on the refusals come from the missing frame, image or
    // object.
    InPlay = true;
    DrawSprite(worldX(10), worldY(10), 3, 1, SPRITE_PLAIN, 0, nullptr);
    DrawSpriteRotated(worldX(10), worldY(10), 3, 0, 64, nullptr, 0);
    // A copy, because the frame itself belongs to the fixture and is const.
    AnimFrame noImage = *f;
    noImage.image = nullptr;
    DrawSprite(worldX(10), worldY(10), 3, 1, SPRITE_PLAIN, 0, &noImage);
    DrawSpriteRotated(worldX(10), worldY(10), 3, 0, 64, &noImage, 0);
    DrawObject(8);  // no object in the slot
    EXPECT_EQ(SpriteQueueCount, 0);
}

TEST_F(SpriteQueueTest, ACatchUpTickQueuesNothing)
{
    const AnimFrame* f = frames.make(sprite(4, 3, 9));
    Object.frame = f;
    // The player is in play, the frame is valid and the positions are visible, so this flag alone
    // must stop all four calls.
    CatchUpTick = 1;
    DrawSprite(worldX(10), worldY(10), 3, 1, SPRITE_PLAIN, 0, f);
    DrawSpritePlain(worldX(10), worldY(10), 3, SPRITE_EFFECT_6, nullptr, 0);
    DrawSpriteRotated(worldX(10), worldY(10), 3, 0, 64, f, 0);
    DrawObject(7);
    EXPECT_EQ(SpriteQueueCount, 0);
    // The layer must not be marked either, or it would look used with nothing on it.
    EXPECT_EQ(SpriteLayerUsed[3], 0u);
}

TEST_F(SpriteQueueTest, The513thRequestIsDroppedAndTheFirst512Drawn)
{
    const AnimFrame* f = frames.make(sprite(1, 1, 9));
    // Each sprite is one pixel at a place of its own. The first 512 fill 8 rows of 64, so the
    // dropped one would have been at column 0 of row 8.
    for (i32 i = 0; i < kSpriteQueueCapacity + 1; ++i)
        DrawSprite(worldX(i % W), worldY(i / W), 3, 1, SPRITE_PLAIN, 0, f);
    // The limit must hold for this call too, not just for DrawSprite.
    DrawSpritePlain(worldX(0), worldY(0), 3, SPRITE_EFFECT_6, nullptr, 0);
    EXPECT_EQ(SpriteQueueCount, kSpriteQueueCapacity);
    EXPECT_EQ(SpriteQueue[511].x, 511 % W);

    SetBlitters(8);
    TestScreen screen(W, H, 8);
    DrawSpriteQueue(3, 0);
    // The last round looks at the pixel of the dropped request, which must have kept its
    // background.
    for (i32 i = 0; i < kSpriteQueueCapacity + 1; ++i)
        EXPECT_EQ(screen.at(i % W, i / W) == 9, i < kSpriteQueueCapacity) << i;
}

TEST_F(SpriteQueueTest, TheImageFlagsChooseTheDrawType)
{
    const AnimFrame* hidden = frames.make(sprite(4, 3, 9, kRleHidden));
    const AnimFrame* blended = frames.make(sprite(4, 3, 9, kRleBlended));
    DrawSprite(worldX(10), worldY(10), 3, 1, SPRITE_PLAIN, 0, hidden);
    EXPECT_EQ(SpriteQueueCount, 0) << "a hidden plain sprite is not queued";
    // The hidden flag stops only the plain type; with player colours the same image is queued.
    DrawSprite(worldX(10), worldY(10), 3, 1, SPRITE_PLAYER_COLOURS, 0, hidden);
    DrawSprite(worldX(10), worldY(10), 3, 1, SPRITE_PLAIN, 0, blended);
    ASSERT_EQ(SpriteQueueCount, 2);
    EXPECT_EQ(SpriteQueue[0].typeView, SPRITE_PLAYER_COLOURS);
    EXPECT_EQ(SpriteQueue[1].typeView, SPRITE_BLENDED);

    // Objects: shade before blink before the blended flag; hidden is ignored.
    struct Case {
        const AnimFrame* frame;
        u8 drawEffect, blink;
        u8 type, param;
    } cases[] = {
        {hidden, 0, 0, SPRITE_PLAIN, 0},
        {blended, 0, 0, SPRITE_BLENDED, 0},
        {blended, 0, 4, SPRITE_SOLID, 15},
        {blended, 1, 4, SPRITE_SHADED, 0},
    };
    for (const Case& c : cases) {
        ResetSpriteQueue();
        // The fields are x, y, facing, frame, drawEffect and blink. The last case sets both
        // effects on a blended image, and shading has to win.
        Object = {worldX(10), worldY(10), -1, c.frame, c.drawEffect, c.blink};
        DrawObject(7);
        ASSERT_EQ(SpriteQueueCount, 1);
        EXPECT_EQ(SpriteQueue[0].typeView, c.type);
        EXPECT_EQ(SpriteQueue[0].param, c.param);
        // DrawObject takes no layer argument; its entries go to layer 3.
        EXPECT_EQ(SpriteQueue[0].layer, 3);
        EXPECT_EQ(SpriteQueue[0].facing, -1);
    }
}

TEST_F(SpriteQueueTest, RotatedAndPlainEntriesKeepTheirFields)
{
    const AnimFrame* f = frames.make(sprite(4, 3, 9));
    // A rotated entry keeps its position relative to the view in 16.16, with the fraction rounded
    // down. It is not clipped here: 500 pixels to the left is still queued.
    DrawSpriteRotated(worldX(-500) + 0x1234, worldY(7) + 0xFFFF, 6, 200, 32, f, 2);
    DrawSpritePlain(worldX(3) + 0x8000, worldY(-2), 9, SPRITE_EFFECT_8, nullptr, 77);
    ASSERT_EQ(SpriteQueueCount, 2);
    const SpriteQueueEntry& r = SpriteQueue[0];
    EXPECT_EQ(r.x, -500 * kPixel);
    EXPECT_EQ(r.y, 7 * kPixel);
    // The angle shares the signed 8-bit facing field, so 200 is stored as -56; a reader has to
    // convert it back to unsigned.
    EXPECT_EQ(r.facing, static_cast<i8>(200));
    EXPECT_EQ(r.param, 32);
    EXPECT_EQ(r.typeView, SPRITE_ROTATED);
    // The low three bits hold the layer and the last argument sits above them: 6 | 2 << 3 is 22.
    EXPECT_EQ(r.layer, 6 | 2 << 3);
    const SpriteQueueEntry& p = SpriteQueue[1];
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(p.frame, nullptr);
    EXPECT_EQ(p.param, 77);
    EXPECT_EQ(p.typeView, SPRITE_EFFECT_8);
    EXPECT_EQ(p.layer, 1) << "the layer is kept to its three bits";
    EXPECT_EQ(SpriteLayerUsed[1], 1u);
}

// Each queued type reaches its drawer, in queue order, for its own layer
// and viewport only.
TEST_F(SpriteQueueTest, TheQueueDrawsEachTypeWithItsDrawer)
{
    for (i32 bpp : {8, 16}) {
        // Index times 251 reaches at most 64005, so nothing wraps and each index has its own
        // 16-bit pixel. The remap turns 20 into 235, so a plain draw in place of player colours
        // would show.
        for (u32 i = 0; i < 256; ++i) {
            PixelTable[i] = i * 251 & 0xFFFF;
            PixelTableHigh[i] = PixelTable[i] << 16;
            PlayerRemapTables[i] = static_cast<u8>(255 - i);
        }
        SetBlitters(bpp);
        const AnimFrame* a = frames.make(sprite(5, 4, 20));
        const AnimFrame* b = frames.make(sprite(3, 3, 30));
        ResetSpriteQueue();
        DrawSprite(worldX(2), worldY(2), 3, 1, SPRITE_PLAIN, 0, a);
        DrawSprite(worldX(4), worldY(3), 3, -1, SPRITE_PLAIN, 0, b);  // over a, mirrored
        DrawSprite(worldX(20), worldY(2), 3, 1, SPRITE_PLAYER_COLOURS, 0, a);
        Object = {worldX(30), worldY(2), 1, b, 0, 3};
        DrawObject(7);                                                   // solid colour 15
        DrawSprite(worldX(40), worldY(2), 2, 1, SPRITE_PLAIN, 0, a);    // another layer
        DrawSprite(worldX(50), worldY(2), 3, 1, SPRITE_PLAIN, 0, a);
        // The bits from 6 up of typeView hold the viewport. Drawing viewport 0 must pass over this
        // entry, and expected has nothing at column 50.
        SpriteQueue[SpriteQueueCount - 1].typeView |= 1 << 6;           // viewport 1
        DrawSpritePlain(worldX(0), worldY(0), 3, SPRITE_PLAIN, nullptr, 0);  // no frame: skipped
        DrawSprite(worldX(10), worldY(20), 3, 1, 5, 0, a);             // no such type: skipped

        TestScreen expected(W, H, bpp);
        // The expected picture comes from direct blitter calls, so this tests which blitter is
        // chosen, with what position and in what order, and not the blitters' own output.
        BlitterTable[BLIT_PLAIN](a->image, 2, 2, 0);
        BlitterTable[BLIT_PLAIN_MIRRORED](b->image, 4, 3, 0);
        BlitterTable[BLIT_REMAP](a->image, 20, 2, 0);
        BlitterTable[BLIT_SOLID](b->image, 30, 2, 15);
        TestScreen drawn(W, H, bpp);
        DrawSpriteQueue(3, 0);
        EXPECT_EQ(drawn.bytes(), expected.bytes()) << bpp << " bits";

        // Makes the first screen the drawing target again. Both screens still hold the layer 3
        // picture, and the layer 2 sprite is added to it.
        expected.use();
        BlitterTable[BLIT_PLAIN](a->image, 40, 2, 0);
        drawn.use();
        DrawSpriteQueue(2, 0);
        // Nothing was queued on layer 4, so this must leave the screen as it is.
        DrawSpriteQueue(4, 0);
        EXPECT_EQ(drawn.bytes(), expected.bytes()) << bpp << " bits, layer 2";
    }
}

TEST_F(SpriteQueueTest, DrawFrameNowDrawsInPlayerColoursAtOnce)
{
    // Shifts each colour up by one, so colour 40 must arrive as 41 if the remap was used.
    for (u32 i = 0; i < 256; ++i)
        PlayerRemapTables[i] = static_cast<u8>(i + 1);
    SetBlitters(8);
    const AnimFrame* f = frames.make(sprite(3, 2, 40), 1, 2);
    TestScreen expected(W, H, 8);
    // Position plus origin: 10 + 1 and 20 + 2. Mirrored, the origin counts leftwards, so 30 - 1
    // gives 29.
    BlitterTable[BLIT_REMAP](f->image, 11, 22, 0);
    BlitterTable[BLIT_REMAP_MIRRORED](f->image, 29, 22, 0);
    TestScreen drawn(W, H, 8);
    DrawFrameNow(10, 20, 1, -256, f);
    DrawFrameNow(30, 20, -1, -256, f);
    DrawFrameNow(0, 20, -1, -256, f);  // mirrored at column -1: not drawn
    DrawFrameNow(10, 20, 1, -256, nullptr);
    EXPECT_EQ(drawn.bytes(), expected.bytes());
    EXPECT_EQ(drawn.at(11, 22), 41u);
}

TEST(BackBuffer, FillSetsEveryByteOfTheScreenAndNothingElse)
{
    for (i32 bpp : {8, 16}) {
        TestScreen expected(9, 5, bpp);
        // At 16 bits the fill byte lands in both halves of a pixel, so 0x12 becomes 0x1212.
        for (i32 y = 0; y < 5; ++y)
            for (i32 x = 0; x < 9; ++x)
                expected.set(x, y, bpp == 8 ? 0x12 : 0x1212);
        TestScreen drawn(9, 5, bpp);
        FillBackBuffer(0x12);
        EXPECT_EQ(drawn.bytes(), expected.bytes()) << bpp;
    }
    // A pitch of exactly one row fills in one go.
    std::vector<u8> tight(12 * 4, 7);
    // Six pixels of 2 bytes make 12, the same as the pitch, so there is no gap between rows.
    vidPixels = tight.data();
    vidPitch = 12;
    vidGameWidth = 6;
    vidGameHeight = 4;
    vidBitsPerPixel = 16;
    FillBackBuffer(0);
    // The buffer is local to this test, and the global pointer must not outlive it.
    vidPixels = nullptr;
    EXPECT_EQ(tight, std::vector<u8>(48, 0));
}

TEST(BackBuffer, ClearScreensPresentsAFrameOfBlack)
{
    // Runs in a process of its own, so the video mode does not reach the other tests. Exit codes
    // 10 to 14 tell which step failed. The frame is first filled with 0x5A, because a buffer that
    // started out black would pass without any clearing. A row of 320 pixels at 16 bits has 640
    // bytes to check.
    EXPECT_EXIT(
        {
            if (!openHeadlessDisplay())
                std::exit(10);
            SetVideoModeRules(-1);
            VidMode mode = {};
            mode.width = 320;
            mode.height = 240;
            mode.bpp = 16;
            mode.kind = VIDMODE_DIB;
            if (!SetVideoMode(&mode) || !BeginFrame(0))
                std::exit(11);
            std::memset(vidPixels, 0x5A, static_cast<size_t>(vidPitch) * 240);
            EndFrame();
            ClearScreens();
            if (!BeginFrame(0))
                std::exit(12);
            for (i32 y = 0; y < 240; ++y)
                for (i32 x = 0; x < 640; ++x)
                    if (vidPixels[y * vidPitch + x])
                        std::exit(13);
            std::exit(vidPixels ? 0 : 14);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// Colour tables that depend only on the index.
void fixedTables()
{
    for (u32 i = 0; i < 256; ++i) {
        PixelTable[i] = (i * 0x0841 + (i >> 3)) & 0xFFFF;
        PixelTableHigh[i] = PixelTable[i] << 16;
        // Halves a 5-6-5 pixel in one shift. The mask removes the bit that slides from each colour
        // field into the top of the next.
        HalfPixelTable[i] = (PixelTable[i] >> 1) & 0x7BEF;
        PlayerRemapTables[i] = static_cast<u8>(i < 16 ? i : i ^ 0x55);
        LuminanceTable[i] = static_cast<u8>(i);
        ShadeIndexTable[i] = static_cast<u8>(255 - i);
        ShadeTable16[i] = static_cast<u16>(i * 0x0821 & 0xF7DE);
        // Weighs i twice and d once: 90 over 30 gives 210 / 3 = 70. The unequal weights make
        // swapped arguments visible.
        for (u32 d = 0; d < 256; ++d)
            BlendTable[i][d] = static_cast<u8>((2 * i + d) / 3);
    }
    HalfMask = 0x7BEF;
    // Clears the lowest bit of each 5-6-5 field.
    AverageMask = 0xF7DE;
}

}  // namespace

// A fixed queue of frames from a library written by the library writer,
// on every layer and with every drawn type, gives the same frame each time.
TEST_F(SpriteQueueTest, AFixedQueueOfLibraryFramesDrawsTheSameFrame)
{
    DataFolder folder;
    forge::Library library;
    library.images = {forge::solidSprite(24, 20, 40, true), forge::solidSprite(9, 30, 90), sprite(16, 8, 130, kRleBlended)};
    // Pixels that vary, so a shifted or wrongly mirrored row changes the checksum; one flat colour
    // would hide that.
    for (size_t i = 0; i < library.images[1].pixels.size(); ++i)
        library.images[1].pixels[i] = static_cast<u8>(60 + i % 50);
    library.animations = {{"Ball", 10, 1, {{0, {0, 0, -12, -10}}}}, {"Post", 10, 1, {{1, {0, 0, 4, -30}}}},
                          {"Glass", 10, 1, {{2, {}}}}};
    folder.write("Scene.res", forge::writeLibrary(library));
    ASSERT_EQ(LoadResourceLibrary("Scene", 0), 0);
    const AnimFrame* ball = FindAnimation("Scene\\Ball", 0)->frames[0];
    const AnimFrame* post = FindAnimation("Scene\\Post", 0)->frames[0];
    const AnimFrame* glass = FindAnimation("Scene\\Glass", 0)->frames[0];

    fixedTables();
    FreeShadedSprites();
    u32 sums[2];
    for (i32 depth = 0; depth < 2; ++depth) {
        const i32 bpp = depth == 0 ? 8 : 16;
        SetBlitters(bpp);
        ResetSpriteQueue();
        for (i32 i = 0; i < 40; ++i) {
            // The positions run from -10 to 73 across and from -8 to 55 down, so some sprites
            // cross the screen edges and the clipping is part of the checksum.
            const i32 x = worldX(i * 13 % (W + 20) - 10), y = worldY(i * 7 % (H + 16) - 8);
            // Odd numbers draw the post, multiples of 6 the glass, other even numbers the ball.
            // Number 6 is a plain request for the glass, whose blended flag changes its type;
            // number 30 has player colours and keeps them.
            DrawSprite(x, y, i % 8, i % 3 == 0 ? -1 : 1, i % 5 == 0 ? SPRITE_PLAYER_COLOURS : SPRITE_PLAIN, 0,
                       i % 2 ? post : i % 3 ? ball : glass);
        }
        // The first object asks for shading, the second sets blink instead.
        Object = {worldX(30), worldY(20), -1, ball, 1, 0};
        DrawObject(7);
        Object = {worldX(5), worldY(40), 1, post, 0, 9};
        DrawObject(7);
        TestScreen screen(W, H, bpp);
        // From layer 7 down to 0, so layer 0 ends up on top. The order matters to the checksum
        // because the sprites overlap.
        for (i32 layer = 7; layer >= 0; --layer)
            DrawSpriteQueue(layer, 0);
        sums[depth] = testing_support::Fnv1a32(screen.bytes());
    }
    // Recorded checksums of the screen bytes at 8 and 16 bits. They depend on the scene, the
    // tables above and the draw order, so a deliberate change to one of these needs new numbers.
    EXPECT_EQ(sums[0], 1645162242u);
    EXPECT_EQ(sums[1], 3257959015u);
}
