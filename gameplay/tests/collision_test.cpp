/*
 * Checks the solidity probes, sprite overlap, dropping to the floor, level bounds and box movement
 * against a small hand-made level. The fixture points the engine's global tile masks, layer rows
 * and tile sections at its own arrays and puts the old pointers back afterwards. Tables of cases
 * then give positions and expected results, and one test compares the overlap count with a slow
 * pixel-by-pixel count. The box tests reuse the same level with 16-pixel boxes that are pushed,
 * separated and dropped.
 */
#include "gameplay/collision.h"

#include "engine/sprite_library.h"
#include "engine/tile_set.h"
#include "gameplay/tests/object_table_fixture.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace object_testing {
namespace {

// One pixel in 16.16 fixed point.
constexpr i32 kOne = 65536;

// An 8 x 4 tile playfield: rows 2 and 3 solid (word 1) but for a hole in
// column 6; tile (3, 1) solid in its left half (word 2); tile (4, 1) solid.
class CollisionTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        makeLevel(kColumns, kRows);
        full.fill(0xff);
        // A mask row is 32 bits with the lowest bit leftmost, so 0xffff fills pixels 0 to 15. In
        // tile (3, 1), which starts at x 96, x 111 is solid and x 112 is open.
        for (int row = 0; row < 32; ++row)
            storeU32(half.data() + 4 * row, 0xffff);
        savedMasks = {TileSet.mask[1], TileSet.mask[2]};
        TileSet.mask[1] = full.data();
        TileSet.mask[2] = half.data();
        words.fill(0);
        for (u32 column = 0; column < kColumns; ++column)
            if (column != 6)
                setTile(column, 2, 1), setTile(column, 3, 1);
        setTile(3, 1, 2);
        setTile(4, 1, 1);
        // A section holds four tiles side by side, so a row of eight columns needs two. Sections
        // are numbered row * 2 + section, and setTile relies on the same numbering.
        for (u32 row = 0; row < kRows; ++row) {
            for (u32 section = 0; section < 2; ++section)
                map[row][section] = static_cast<u16>(row * 2 + section);
            mapRows[row] = map[row].data();
        }
        saved = {LayerRows[3], TileSections};
        LayerRows[3] = mapRows.data();
        TileSections = words.data();
        InitLevelObjects();
    }

    void TearDown() override
    {
        // These globals point into the fixture's own arrays, so they must be put back before the
        // fixture is destroyed.
        LayerRows[3] = saved.rows;
        TileSections = saved.sections;
        TileSet.mask[1] = savedMasks[0];
        TileSet.mask[2] = savedMasks[1];
        ObjectTableTest::TearDown();
    }

    // Finds the section, then the tile within it: tile (6, 2) is in section 5 and lands at word 5
    // * 4 + 2 = 22.
    void setTile(u32 column, u32 row, u16 word) { words[(row * 2 + column / 4) * 4 + column % 4] = word; }

    static constexpr u32 kColumns = 8;
    static constexpr u32 kRows = 4;
    std::array<u8, kTileMaskBytes> full{};
    std::array<u8, kTileMaskBytes> half{};
    std::array<const u8*, 2> savedMasks{};
    std::array<u16, kRows * 2 * 4> words{};
    std::array<std::array<u16, 2>, kRows> map{};
    std::array<const u16*, kRows> mapRows{};
    struct {
        const u16** rows;
        const u16* sections;
    } saved{};
};

TEST_F(CollisionTest, PointProbes)
{
    // The results are 1 for solid, 0 for open and -2 for outside the level. The corner pixel (255,
    // 127) still counts as inside, while x 256 and y 128 do not.
    const struct {
        i32 x, y, result;  // pixels
    } cases[] = {
        {-1, 70, -2}, {0, -1, -2},  {256, 70, -2}, {0, 128, -2}, {255, 127, 1}, {6 * 32, 127, 0},
        {0, 63, 0},   {0, 64, 1},   {111, 40, 1},  {112, 40, 0}, {128, 40, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSolidAt(c.x * kOne, c.y * kOne), c.result) << c.x << "," << c.y;
    // Sub-pixel parts do not count; a negative fraction is outside.
    EXPECT_EQ(IsSolidAt(0xffff, 64 * kOne), 1);
    // Rounding towards zero would put this x in pixel 0 and report solid ground.
    EXPECT_EQ(IsSolidAt(-1, 64 * kOne), -2);
}

TEST_F(CollisionTest, RowSpans)
{
    // The span takes whole pixels and includes both ends, x and x + n: from 112, n = 15 stops at
    // 127 and is open, while n = 16 touches the solid tile at 128. Parts outside the level count
    // as open here, unlike the point probe's -2, so 250 + 20 is solid just for its pixels up to
    // 255.
    const struct {
        i32 x, n, y, result;  // pixels
    } cases[] = {
        {111, 0, 40, 1},  {112, 0, 40, 0},  {112, 15, 40, 0}, {112, 16, 40, 1},  {126, 1, 40, 0},
        {126, 3, 40, 1},  {0, 100, -40, 0}, {0, 300, 128, 0}, {-100, 50, 70, 0}, {250, 20, 70, 1},
        {256, 20, 70, 0}, {6 * 32, 31, 70, 0}, {6 * 32, 32, 70, 1}, {0, 95, 40, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSolidRowSpan(c.x, c.n, c.y), c.result) << c.x << "+" << c.n << "," << c.y;
        EXPECT_EQ(IsSolidRowSpanFiltered(c.x, c.n, c.y), c.result) << c.x << "+" << c.n << "," << c.y;
    }
}

TEST_F(CollisionTest, FilteredRowSpansPassTheTilesOfSomeEventKinds)
{
    // One event is reused for every case: the cell keeps a pointer to it, so changing its kind is
    // enough.
    BaseObject event{};
    const struct {
        u16 kind;
        i32 filtered;
    } cases[] = {{3, 0}, {4, 0}, {7, 0}, {15, 0}, {5, 1}, {28, 1}, {29, 1}, {200, 1}};
    for (const auto& c : cases) {
        event.kind = c.kind;
        // Puts the event on tile (4, 1), the tile that the span from 126 to 129 at y 40 runs into.
        cells[1 * kColumns + 4].base = &event;
        EXPECT_EQ(IsSolidRowSpan(126, 3, 40), 1);
        EXPECT_EQ(IsSolidRowSpanFiltered(126, 3, 40), c.filtered) << "kind " << c.kind;
        // The kind is recorded even when the filtered probe lets the tile pass.
        EXPECT_EQ(LastProbedEventKind, c.kind);
    }
}

TEST_F(CollisionTest, ColumnSpans)
{
    // The result counts from 1 to the first solid pixel: from y 60 the floor at 64 is the fifth
    // pixel, giving 5. When nothing solid is met it is n + 1, as with 0 + 9 giving 10. A column
    // left or right of the level gives 0, but starting above the level is allowed: from -10 the
    // floor is at 64 + 10 + 1 = 75.
    const struct {
        i32 x, y, n, result;  // pixels
    } cases[] = {
        {0, 64, 5, 1},   {0, 0, 9, 10}, {0, 60, 9, 5},   {-40, 0, 5, 0},  {256, 0, 5, 0},
        {0, -10, 5, 6},  {0, -10, 80, 75}, {6 * 32, 0, 200, 201}, {112, 30, 60, 35}, {111, 30, 60, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSolidColumnSpan(c.x, c.y, c.n), c.result) << c.x << "," << c.y << "+" << c.n;
}

TEST_F(CollisionTest, SpriteOverlapCountsSharedOpaquePixels)
{
    // Mask bits run on from row to row without padding, lowest bit first, so 4 x 4 pixels fill
    // just two bytes.
    const u8 opaque[4] = {0xff, 0xff, 0, 0};  // 4 x 4, every pixel
    const u8 row3[4] = {0x07, 0, 0, 0};       // 3 x 1, every pixel
    const u8 first[4] = {0x01, 0, 0, 0};      // 3 x 1, the leftmost pixel
    AnimFrame square{}, bar{}, dot{}, blank{};
    square.width = square.height = 4;
    square.mask = opaque;
    bar.width = dot.width = 3;
    bar.height = dot.height = 1;
    bar.mask = row3;
    dot.mask = first;
    blank = square;
    blank.mask = nullptr;

    GameObject a, b;
    // The count stops at 8: two full squares on the same spot share 16 pixels but report 8. Three
    // pixels apart they share one column, giving 4. A frame without a mask overlaps nothing.
    const struct {
        AnimFrame *frameA, *frameB;
        i32 xB;  // pixels; a stands at 0
        i8 facingB;
        i32 result;
    } cases[] = {
        {&square, &square, 0, 1, 8}, {&square, &square, 4, 1, 0}, {&square, &square, 3, 1, 4},
        {&square, &square, -3, 1, 4}, {&square, &blank, 0, 1, 0},
        // Mirrored, the leftmost pixel is drawn at the right end.
        {&bar, &dot, 0, 1, 1},        {&bar, &dot, 3, -1, 1},     {&dot, &dot, 3, -1, 0},
    };
    for (const auto& c : cases) {
        a.m_frame = c.frameA;
        b.m_frame = c.frameB;
        b.m_x = c.xB * kOne;
        b.m_facing = c.facingB;
        EXPECT_EQ(ObjectsOverlap(a, b), c.result) << c.xB << " facing " << int{c.facingB};
        // Swapping the two objects must not change the count.
        EXPECT_EQ(ObjectsOverlap(b, a), c.result) << c.xB << " facing " << int{c.facingB};
    }
}

// The count pixel by pixel, as the frames show them: the answer for frames
// of every size, at every facing and offset, with masks of every density.
TEST_F(CollisionTest, SpriteOverlapCountsAsThePixelsShowIt)
{
    // The fixed seed gives the same 4000 rounds on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    const auto opaqueAt = [](const GameObject& object, i32 x, i32 y) {
        const AnimFrame& frame = *object.m_frame;
        const i32 ox = object.m_x / kOne, oy = object.m_y / kOne;
        const i32 row = y - (oy + frame.origin.y);
        // A mirrored frame hangs to the left of its position: column 0 is drawn at ox - origin.x -
        // 1 and later columns go left from there.
        const i32 column = object.m_facing < 0 ? (ox - frame.origin.x) - 1 - x : x - (ox + frame.origin.x);
        if (row < 0 || row >= frame.height || column < 0 || column >= frame.width)
            return false;
        const i64 bit = i64{row} * frame.width + column;
        return ((frame.mask[bit / 8] >> (bit % 8)) & 1) != 0;
    };
    std::vector<u8> maskA, maskB;
    AnimFrame frameA{}, frameB{};
    GameObject a, b;
    a.m_frame = &frameA;
    b.m_frame = &frameB;
    for (int round = 0; round < 4000; ++round) {
        for (auto [frame, mask] : {std::pair{&frameA, &maskA}, std::pair{&frameB, &maskB}}) {
            frame->width = static_cast<u16>(1 + random() % 80);
            frame->height = static_cast<u16>(1 + random() % 12);
            frame->origin = {static_cast<i16>(static_cast<i32>(random() % 40) - 30), static_cast<i16>(-5)};
            // The mask is sized in whole 32-bit words, so 33 pixels take 8 bytes.
            mask->assign((size_t{frame->width} * frame->height + 31) / 32 * 4, 0);
            // Ranges from 0, an empty mask, to 39 chances in 40 for each pixel, so both sparse and
            // nearly full frames occur.
            const u32 density = random() % 40;
            for (size_t bit = 0; bit < size_t{frame->width} * frame->height; ++bit)
                if (random() % 40 < density)
                    (*mask)[bit / 8] = static_cast<u8>((*mask)[bit / 8] | 1 << (bit % 8));
            frame->mask = mask->data();
        }
        a.m_x = static_cast<i32>(random() % 0x400000);
        b.m_x = static_cast<i32>(random() % 0x400000);
        a.m_y = static_cast<i32>(random() % 0x80000);
        b.m_y = static_cast<i32>(random() % 0x80000);
        a.m_facing = random() % 2 ? 1 : -1;
        b.m_facing = random() % 2 ? 1 : -1;
        i32 shared = 0;
        // Both loops stop at 8 because ObjectsOverlap reports no more than that.
        for (i32 y = -40; y < 40 && shared < 8; ++y)
            for (i32 x = -80; x < 200 && shared < 8; ++x)
                shared += opaqueAt(a, x, y) && opaqueAt(b, x, y);
        ASSERT_EQ(ObjectsOverlap(a, b), shared) << "round " << round;
        ASSERT_EQ(ObjectsOverlap(b, a), shared) << "round " << round;
    }
}

TEST_F(CollisionTest, DroppedObjectsLandOnTheFloorOrLeaveTheLevel)
{
    AnimFrame frame{};
    frame.width = frame.height = 4;
    // The frame is 4 pixels high, so it rests at y 60 with its last row at 63, just above the
    // floor at 64. In the hole it falls until its lower end meets the level's bottom at 128,
    // giving y 124 and -2. Left of the level it is not moved at all.
    const struct {
        i32 x, y;  // pixels
        i32 result, finalY;
    } cases[] = {{10, 0, 1, 60}, {10, 60, 1, 60}, {6 * 32, 0, -2, 124}, {-100, 0, -2, 0}};
    for (const auto& c : cases) {
        const i32 slot = create(c.x, c.y);
        ObjectAt(slot)->m_frame = &frame;
        EXPECT_EQ(DropObjectToFloor(slot), c.result) << c.x;
        EXPECT_EQ(ObjectAt(slot)->m_y, c.finalY * kOne) << c.x;
    }
}

TEST_F(CollisionTest, TheMarginAroundTheLevel)
{
    // The margin is 320 pixels at the sides and 200 above and below. Its left and top limits are
    // still inside; at the bottom the limit itself is already outside, and one unit less is in.
    EXPECT_EQ(IsInsideLevelBounds(-320 * kOne, -200 * kOne), 1);
    EXPECT_EQ(IsInsideLevelBounds(-320 * kOne - 1, 0), 0);
    EXPECT_EQ(IsInsideLevelBounds(LevelRightEdge + 320 * kOne - 1, LevelBottomEdge + 200 * kOne - 1), 1);
    EXPECT_EQ(IsInsideLevelBounds(0, LevelBottomEdge + 200 * kOne), 0);
}


// Boxes of 16 x 16 pixels centred on their position, run by the box AI.
class BoxTest : public CollisionTest {
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        // The box AI is added after 23 filler names, which makes it number 24, the code given to
        // the base object.
        AINameTable = {};
        for (int code = 1; code < 24; ++code)
            AINameTable.Add(("AI" + std::to_string(code)).c_str(), recordTick);
        AINameTable.Add("AIBox", recordTick);
        base.aiCode = 24;
        frame.width = frame.height = 16;
        // With this origin a box covers x - 8 to x + 7, and the same vertically.
        frame.origin = {-8, -8};
    }

    i32 box(i32 x, i32 y)
    {
        const i32 slot = create(x, y);
        ObjectAt(slot)->m_frame = &frame;
        return slot;
    }

    AnimFrame frame{};
};

TEST_F(BoxTest, PushedBoxesMoveUnlessAWallOrAnotherBoxIsInTheWay)
{
    // On the floor (row 2 is solid from y 64), clear on both sides.
    const i32 slot = box(180, 56);
    // A push returns the distance moved, 0x6000 or three eighths of a pixel, and the opposite push
    // brings the box back to exactly 180.
    EXPECT_EQ(PushBoxSideways(slot, 1), 0x6000);
    EXPECT_EQ(ObjectAt(slot)->m_x, (180 << 16) + 0x6000);
    EXPECT_EQ(ObjectAt(slot)->m_state, 1);
    EXPECT_EQ(PushBoxSideways(slot, -1), -0x6000);
    EXPECT_EQ(PushBoxSideways(slot, 0), 0);

    // Against the solid tile (4, 1), which starts at x 128.
    const i32 walled = box(122, 48);
    // This box covers x 114 to 129 and so reaches the tile; a refused push returns 0 and leaves
    // the position as it was.
    EXPECT_EQ(PushBoxSideways(walled, 1), 0);
    EXPECT_EQ(ObjectAt(walled)->m_x, 122 << 16);

    // A second box 11 pixels away blocks the first.
    const i32 other = box(191, 56);
    // The boxes are 16 pixels wide, so at 11 pixels apart they already share columns.
    EXPECT_EQ(PushBoxSideways(slot, 1), 0);
    EXPECT_EQ(ObjectAt(slot)->m_x, 180 << 16);
    EXPECT_EQ(ObjectAt(other)->m_x, 191 << 16);
}

TEST_F(BoxTest, SeparatedBoxesFallOverNothingAndStopAtWallsAndBoxes)
{
    const i32 slot = box(180, 20);
    // x and y carry the position the box would like to take, and SeparateBoxes may change them.
    // Here nothing is in the way and they stay as given.
    i32 x = (181 << 16);
    i32 y = (21 << 16);
    SeparateBoxes(slot, &x, &y);
    EXPECT_EQ(x, 181 << 16);
    EXPECT_EQ(ObjectAt(slot)->m_state, 19);  // nothing below

    y = 56 << 16;
    ObjectAt(slot)->m_drawMode = 1;
    SeparateBoxes(slot, &x, &y);
    EXPECT_EQ(ObjectAt(slot)->m_state, 23);  // on the floor, drawn specially

    // At y 30 the box would cover rows 22 to 37 and run into this one, which begins at 32. Both
    // coordinates therefore come back as the box's own 180 and 20, not the 181 and 30 asked for.
    box(180, 40);
    x = 181 << 16;
    y = 30 << 16;
    SeparateBoxes(slot, &x, &y);
    EXPECT_EQ(x, 180 << 16);
    EXPECT_EQ(y, 20 << 16);
    EXPECT_EQ(ObjectAt(slot)->m_state, 23);  // blocked boxes never fall
}

// A stored game may put a box anywhere in the 32 bits of its position: its
// sides, its push and its fall wrap as the objects' sums do, and a box so
// far out of the level is neither pushed nor held by anything.
TEST_F(BoxTest, BoxesStoredAtTheEdgesOfTheRangeWrapTheirSums)
{
    const i32 savedWater = WaterLine;
    // Keeps the boxes out of the water, where another gravity would apply.
    WaterLine = kNoWater;
    constexpr i32 kLowest = INT32_MIN, kHighest = INT32_MAX;
    const struct {
        i32 x, y;  // 16.16
    } cases[] = {
        {kLowest + 0xFFFF, 56 << 16}, {kHighest - 0xFFFF, 56 << 16}, {180 << 16, kLowest + 1},
        {180 << 16, kHighest},        {kLowest, kLowest},            {kHighest, kHighest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const i32 slot = box(0, 0);
        GameObject& object = *ObjectAt(slot);
        // Written straight to the record because box() takes whole pixels, which cannot express
        // these raw extremes.
        object.m_x = c.x;
        object.m_y = c.y;
        for (const i32 direction : {-1, 1}) {
            EXPECT_EQ(PushBoxSideways(slot, direction), 0);
            EXPECT_EQ(object.m_x, c.x);
        }
        for (const i32 dx : {-1, 1}) {
            // Added as unsigned so that the highest position plus 1 becomes the lowest; the signed
            // sum would overflow.
            i32 x = static_cast<i32>(static_cast<u32>(c.x) + static_cast<u32>(dx));
            i32 y = c.y;
            SeparateBoxes(slot, &x, &y);
            EXPECT_EQ(object.m_state, 1);  // out of the level counts as solid ground
        }
        ObjectFallTick(slot);
        EXPECT_EQ(object.m_speedY, 0x2000);
        EXPECT_EQ(object.m_y, static_cast<i32>(static_cast<u32>(c.y) + 0x2000u));
        // Removed so that the box of one case cannot block the next.
        RemoveObject(slot);
    }
    WaterLine = savedWater;
}


TEST_F(BoxTest, FallingBoxesGainSpeedSlideOffLedgesAndStopOnTheFloor)
{
    const i32 savedWater = WaterLine;
    WaterLine = kNoWater;
    struct Case {
        const char* what;
        i32 x, y, speedY;           // pixels, 16.16 speed
        i32 newX, newY, newSpeedY;  // 16.16
        u8 state;
    };
    // Speed changes first and then moves the box, so a box at rest drops 0x2000 in its first tick.
    // Rising at 10 pixels a tick is cut to 8, and 0x6000 is added instead of 0x2000. At x 165 the
    // box overhangs the tile that ends at 159 and is shifted one pixel right. The box that reaches
    // the floor ends in state 16 and still keeps its new speed.
    const Case cases[] = {
        {"in the air", 180, 20, 0, 180 << 16, (20 << 16) + 0x2000, 0x2000, 19},
        {"rising fast", 180, 20, -10 << 16, 180 << 16, (20 << 16) - 0x80000 + 0x6000, -0x80000 + 0x6000, 19},
        {"off a ledge", 165, 30, 0, 166 << 16, (30 << 16) + 0x2000, 0x2000, 19},
        {"onto the floor", 140, 56, 3 << 16, 140 << 16, (59 << 16) + 0x2000, (3 << 16) + 0x2000, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 slot = box(c.x, c.y);
        GameObject& object = *ObjectAt(slot);
        object.m_speedY = c.speedY;
        ObjectFallTick(slot);
        EXPECT_EQ(object.m_x, c.newX);
        EXPECT_EQ(object.m_y, c.newY);
        EXPECT_EQ(object.m_speedY, c.newSpeedY);
        EXPECT_EQ(object.m_state, c.state);
        RemoveObject(slot);
    }
    // Below the water line the level's gravity pulls at a quarter.
    WaterLine = 0;
    LevelGravity = 0x10000;
    const i32 slot = box(180, 20);
    ObjectFallTick(slot);
    EXPECT_EQ(ObjectAt(slot)->m_speedY, 0x4000);
    WaterLine = savedWater;
    LevelGravity = 0;
}

}  // namespace
}  // namespace object_testing
