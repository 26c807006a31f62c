/*
 * Keeps a grid of light levels for each view and recolours the back buffer from it. DrawLightMap
 * runs one frame: it selects the view's window, pulls the cells towards the ambient level, adds
 * the lights, smooths or flattens the result and calls ApplyLightMap. The cells are not cleared
 * between frames, so a light fades over several of them. The adders, smoothing and drawing share
 * `window`, so SelectLightWindow must run before them. Cells stay within 0..127, which the lookup
 * tables rely on.
 */
#include "engine/light_map.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/level_data.h"
#include "engine/light_blocks.h"
#include "engine/midpoint_circle.h"
#include "engine/sine_table.h"
#include "platform/input.h"
#include "platform/video.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

u8 LightMap[LIGHT_MAP_ROWS][LIGHT_MAP_COLUMNS];
u32 NoiseTable555[64];
u32 NoiseTable565[64];

namespace {

constexpr i32 kPixel = 65536;
constexpr i32 kNeutral = 64;
constexpr i32 kBrightest = 127;
// One entry for each sum of five cells, 0 to 5 * 127 = 635.
constexpr i32 kSmoothSums = 636;
// The views of the lower and the right half of a split screen start here.
constexpr i32 kLowerWindowRow = 35;
constexpr i32 kRightWindowColumn = 64;
// The map holds the rows of a view at most this high.
constexpr i32 kMaxViewHeight = 480;

LightWindow window{0, 0, 0, 0};
// The 0xFF in the first entry marks the table as not built yet; once built, that entry is 0.
u8 smoothTable[kSmoothSums] = {0xFF};
u8 ambientCurve[128];
// The level ambientCurve was built for, so the curve is rebuilt only when the level changes.
i32 ambientLevel = 255;

const u8 NOISE_SOURCE[8][8] = {
    {0, 11, 2, 14, 0, 12, 3, 15}, {7, 3, 10, 6, 8, 4, 11, 7}, {1, 13, 0, 12, 2, 14, 1, 12},
    {9, 5, 8, 4, 10, 6, 9, 5},    {0, 11, 3, 14, 0, 11, 3, 14}, {8, 4, 10, 6, 7, 3, 10, 6},
    {2, 13, 1, 12, 2, 13, 0, 12}, {9, 6, 9, 5, 9, 5, 8, 4},
};

// Takes 64 bits so that the callers' sums can't overflow before they are clamped.
u8 clampLight(i64 v) { return static_cast<u8>(std::clamp<i64>(v, 0, kBrightest)); }

bool insideRow(i32 row) { return row >= 0 && row <= window.lastRow; }

// Calls apply(column, row) for every cell of the span that lies in the window.
template <class Apply>
void span(i32 first, i32 row, i32 last, Apply apply)
{
    if (!insideRow(row))
        return;
    first = std::max(first, 0);
    last = std::min(last, window.lastColumn);
    for (i32 column = first; column <= last; ++column)
        apply(column, row);
}

void touch(i32 column, i32 row, auto apply)
{
    if (insideRow(row) && column >= 0 && column <= window.lastColumn)
        apply(column, row);
}

// Rounds down for negative a too, given a positive b: floorDiv(-1, 8) is -1, where plain division
// gives 0.
i64 floorDiv(i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Positions count 65536 to a pixel. The 16 added pixels are the two cells before the view's edge:
// a point 40 pixels right of the camera gives 56, and 56 / 8 is column 7.
i32 viewPixel(i32 world, i32 camera) { return static_cast<i32>((i64{world} - camera + 16 * kPixel) / kPixel); }

// The average of five cells, with averages of 60 to 67 snapped to neutral. A sum of 302 gives 60
// and so 64, while 299 stays 59. The snap lets nearly neutral areas settle at exactly 64, which
// the neutral shortcuts here test for.
void buildSmoothTable()
{
    for (i32 s = 0; s < kSmoothSums; ++s) {
        i32 v = s / 5;
        smoothTable[s] = static_cast<u8>(v >= 60 && v <= 67 ? kNeutral : v);
    }
}

constexpr u64 kEightNeutral = 0x0101010101010101u * kNeutral;

// Compares 16 cells at a time with SSE2, then 8, then the rest singly. The loads need no
// alignment, and a count of 0 gives true.
bool allNeutral(const u8* cells, i32 count)
{
    i32 k = 0;
#ifdef __SSE2__
    const __m128i neutral = _mm_set1_epi8(static_cast<char>(kNeutral));
    for (; k + 16 <= count; k += 16)
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k)), neutral)) != 0xFFFF)
            return false;
#endif
    for (; k + 8 <= count; k += 8) {
        u64 eight;
        std::memcpy(&eight, cells + k, 8);
        if (eight != kEightNeutral)
            return false;
    }
    return std::all_of(cells + k, cells + count, [](u8 c) { return c == kNeutral; });
}

// Each cell becomes the smoothed sum of itself and its four neighbours, in
// row order, so that the cells above and to the left are already smoothed
// when a cell reads them. Rows are taken a few at a time, each one cell
// behind the row above it: every cell still reads its neighbours as the
// plain row order leaves them, and the rows' chains of lookups do not wait
// for one another. A neutral cell among neutral neighbours stays as it is,
// so rows whose cells and neighbours are all neutral are passed over.
void smooth()
{
    if (smoothTable[0] == 0xFF)
        buildSmoothTable();
    constexpr i32 kChains = 4;
    // The window's first and last rows, its first column and its last two columns are never
    // written. They serve at most as neighbours, so no read leaves the window.
    const i32 lastRow = window.lastRow - 1;
    const i32 lastColumn = window.lastColumn - 2;
    if (lastColumn < 1)
        return;
    for (i32 top = 1; top <= lastRow; top += kChains) {
        const i32 chains = std::min(kChains, lastRow - top + 1);
        // row[0] is the row above the group and row[chains + 1] the row below it; chain k smooths
        // row[k + 1].
        u8* row[kChains + 2] = {};
        bool neutral = true;
        for (i32 k = 0; k < chains + 2; ++k) {
            row[k] = &window.cell(0, top - 1 + k);
            neutral = neutral && allNeutral(row[k], lastColumn + 2);
        }
        if (neutral)
            continue;
        u8 left[kChains];
        for (i32 k = 0; k < chains; ++k)
            left[k] = row[k + 1][0];
        // The last chain starts chains - 1 steps late, so the loop runs that much past lastColumn
        // to let it finish.
        for (i32 step = 1; step < lastColumn + chains; ++step)
            for (i32 k = 0; k < chains; ++k) {
                // At step 5 chain 0 is at column 5 and chain 1 at column 4. The cell above chain 1
                // was smoothed in step 4, and the cell below it is not smoothed yet, just as in
                // plain row order. Changing the lag would change the result.
                const i32 i = step - k;
                if (i < 1 || i > lastColumn)
                    continue;
                u8* c = row[k + 1] + i;
                // Above, below, left, the cell itself and right. The sum stays inside the table
                // only because no cell exceeds 127.
                const u8 v = smoothTable[row[k][i] + row[k + 2][i] + left[k] + c[0] + c[1]];
                c[0] = v;
                left[k] = v;
            }
    }
}

void fillWindow(i32 lastColumn, i32 lastRow, u8 level)
{
    for (i32 j = 0; j <= lastRow; ++j)
        std::memset(&window.cell(0, j), level, static_cast<size_t>(lastColumn + 1));
}

// Adds one light for each object the hook reports. A set drawMode takes the place of the object's
// lightKind, and kinds without a case add nothing.
void addObjectLights(i32 cameraX, i32 cameraY)
{
    static ObjectLight lights[kMaxObjectLights];
    const i32 count = std::clamp(effectsHooks.objectLights(lights, kMaxObjectLights), 0, kMaxObjectLights);
    for (i32 n = 0; n < count; ++n) {
        const ObjectLight& o = lights[n];
        const i32 px = viewPixel(o.x, cameraX);
        const i32 py = viewPixel(o.y, cameraY);
        const i32 p = o.lightFlag;
        if (o.drawMode) {
            // Adding 4 before the division picks the nearest cell; the kinds below take the cell
            // the point lies in.
            AddLightCircle((px + 4) / 8, (py + 4) / 8, 4, 80);
            continue;
        }
        const i32 cx = px / 8, cy = py / 8;
        switch (o.lightKind) {
        case 1: AddWorldLight(0, o.x, o.y, 8); break;
        case 2: AddWorldLight(0, o.x, o.y, 64); break;
        case 3: AddLightCircleClamped(cx, cy, p / 2, p + 16); break;
        case 4: FlickerLightCircle(cx, cy, 12, 32, *effectsPlayer.lightLevel); break;
        case 5: AddLightCircle(cx, cy, p / 2, 2 * p + 60); break;
        case 7:
            if (p)
                AddPlayerLight(0, o.x, o.y, 64);
            break;
        // The ring widens and weakens as p grows: p = 10 gives radius 5 and +30. Past p = 40 the
        // amount is negative and the ring darkens; the next kind does so past 140.
        case 8: AddLightRing(cx, cy, p / 2, 40 - p); break;
        case 9: AddLightRing(cx, cy, p / 2, 140 - p); break;
        default: break;
        }
    }
}

// The player's light trail over his recorded positions.
void addTrail(u32 tick)
{
    const EffectsPlayerFields& pl = effectsPlayer;
    const i32 n = *pl.motionGlow;
    const i64 speed = (std::abs(i64{*pl.speedX}) + std::abs(i64{*pl.speedY})) / kPixel;
    if (!*pl.presence || n <= 0 || speed == 0)
        return;
    // PlayerTrail is read as a ring, and the masks need kTrailLength to be a power of two. With n
    // = 10 at tick 100 the entries 88, 90, 92, 94 and 96 are read, before wrapping, with amounts
    // 0, 4, 8, 12 and 16, each capped at the speed. The oldest positions are thus the faintest.
    u32 at = (tick - static_cast<u32>(n) - 2) & (kTrailLength - 1);
    for (i32 k = 0; k < n && k < kTrailLength; k += 2, at = (at + 2) & (kTrailLength - 1)) {
        const u32 entry = PlayerTrail[0][at];
        // An entry packs x in its low and y in its high 16 bits, in whole pixels; the casts to i16
        // restore the sign.
        const i32 x = static_cast<i16>(entry & 0xFFFF) * kPixel;
        const i32 y = static_cast<i16>(entry >> 16) * kPixel;
        AddWorldLight(0, x, y, static_cast<i32>(std::min<i64>(2 * k, speed)));
    }
}

// Lights a disc around the player. The light falls from 64 at the centre to 15 at d = 49, about 56
// pixels out. Inside it no cell ends below the player's level m, cells up to neutral rise to
// neutral at most, and brighter ones keep their value unless the sum is below m.
void playerPool(i32 px, i32 py)
{
    const i32 m = *effectsPlayer.lightLevel;
    // The columns whose distance dx = 8 i - 16 - px lies within 63.
    const i32 firstColumn = std::max(0, static_cast<i32>(floorDiv(i64{px} + 16 - 63 + 7, 8)));
    // Flooring matters off the left edge: px = -80 gives -1 / 8, so the last column is -1 and the
    // loop is empty.
    const i32 lastColumn = std::min(window.lastColumn, static_cast<i32>(floorDiv(i64{px} + 16 + 63, 8)));
    for (i32 j = 0; j <= window.lastRow; ++j) {
        const i32 dy = 8 * j - 16 - py;
        // Such rows are far outside the disc; skipping them also keeps dy * dy small.
        if (std::abs(dy) >= 255)
            continue;
        for (i32 i = firstColumn; i <= lastColumn; ++i) {
            const i32 dx = 8 * i - 16 - px;
            const i32 d = (dx * dx + dy * dy) / 64;
            if (d > 49)
                continue;
            u8& c = window.cell(i, j);
            // With m = 32, a cell of 20 at d = 10 gives 74 and is capped at 64, while a cell of 0
            // at d = 49 gives 15 and is set to 32.
            const i32 v = c + 64 - d;
            if (v < m)
                c = clampLight(m);
            else if (c <= kNeutral)
                c = static_cast<u8>(std::min(v, kNeutral));
        }
    }
}

void fillBlack(u8* at, i32 bytes, i32 rows)
{
    for (i32 r = 0; r < rows; ++r)
        std::memset(at + static_cast<ptrdiff_t>(r) * vidPitch, 0, static_cast<size_t>(bytes));
}

// How many whole blocks from column i of band j, at most `most`, have all
// four corners at `level`, the cells shifted right by `shift`. A block of
// neutral corners ends the run though they halve to the level: it is left
// as it is.
i32 flatRunLength(i32 i, i32 j, i32 most, i32 level, i32 shift)
{
    // The caller has already tested the first block. Each later block shares its left corners with
    // the block before it, so only its right corners are compared with the level.
    i32 n = 1;
    for (; n < most; ++n) {
        const i32 top = window.cell(i + n + 1, j), bottom = window.cell(i + n + 1, j + 1);
        if (top >> shift != level || bottom >> shift != level)
            break;
        if (top == kNeutral && bottom == kNeutral && window.cell(i + n, j) == kNeutral &&
            window.cell(i + n, j + 1) == kNeutral)
            break;
    }
    return n;
}

}  // namespace

void SelectLightWindow(i32 left, i32 top)
{
    // 984 pixels at most: 984 / 8 + 4 = 127, the map's last column.
    const i32 w = static_cast<i32>(std::min<u32>(vidGameWidth, 8 * (LIGHT_MAP_COLUMNS - 5)));
    const i32 h = static_cast<i32>(std::min<u32>(vidGameHeight, kMaxViewHeight));
    const bool split = ViewportCount > 1;
    // Views of a split screen get cells of their own, as each view's light carries over to its
    // next frame. A view 240 pixels high uses rows 0..34, and the one below it starts at row 35.
    window.firstRow = split && top >= ViewportHeight && ViewportHeight > 0 ? kLowerWindowRow : 0;
    window.firstColumn = split && left >= ViewportWidth && ViewportWidth > 0 ? kRightWindowColumn : 0;
    // Never past the map's rows or columns, whatever the view size.
    window.lastRow = std::min(h / 8 + 4, LIGHT_MAP_ROWS - 1 - window.firstRow);
    window.lastColumn = std::min(w / 8 + 4, LIGHT_MAP_COLUMNS - 1 - window.firstColumn);
}

const LightWindow& CurrentLightWindow() { return window; }

// Packs three values of 0..15 into fields at bits 0, 10 and 20. The middle field is halved for
// 565, whose middle colour has one bit more and so finer steps. The masks wrap negative indices
// and differences: row 0 - 3 becomes 5, and 3 - 7 becomes 12.
void BuildNoiseTable()
{
    for (i32 j = 0; j < 8; ++j)
        for (i32 k = 0; k < 8; ++k) {
            const u32 a = NOISE_SOURCE[j][k];
            const u32 b = NOISE_SOURCE[(j - 3) & 7][(k + 1) & 7];
            const u32 c = NOISE_SOURCE[(j - 3) & 7][(k + 3) & 7];
            const u32 f0 = (a + 3) & 15, f1 = (b - 7) & 15, f2 = (c - 4) & 15;
            NoiseTable555[8 * j + k] = f2 << 20 | f1 << 10 | f0;
            NoiseTable565[8 * j + k] = f2 << 20 | (f1 / 2) << 10 | f0;
        }
}

// Moves each cell halfway to `level`, so a cell of 64 with level 80 becomes 72 and a cell brighter
// than the level gets darker.
void AddLightCircle(i32 cx, i32 cy, i32 radius, i32 level)
{
    MidpointCircleSpans(cx, cy, radius, [level](i32 first, i32 row, i32 last) {
        span(first, row, last, [level](i32 i, i32 j) {
            u8& c = window.cell(i, j);
            c = clampLight((i64{c} + level) / 2);
        });
    });
}

// Adds up to neutral only: 30 + 20 gives 50, 60 + 20 gives 64, and a cell already above neutral
// also ends at 64 if the sum is higher.
void AddLightCircleClamped(i32 cx, i32 cy, i32 radius, i32 amount)
{
    MidpointCircleSpans(cx, cy, radius, [amount](i32 first, i32 row, i32 last) {
        span(first, row, last, [amount](i32 i, i32 j) {
            u8& c = window.cell(i, j);
            c = clampLight(std::min<i64>(i64{c} + amount, kNeutral));
        });
    });
}

// Changes only the two ends of each span. A span of one cell is touched once, or it would get the
// amount twice.
void AddLightRing(i32 cx, i32 cy, i32 radius, i32 amount)
{
    auto add = [amount](i32 i, i32 j) {
        u8& c = window.cell(i, j);
        c = clampLight(i64{c} + amount);
    };
    MidpointCircleSpans(cx, cy, radius, [&](i32 first, i32 row, i32 last) {
        touch(first, row, add);
        if (last != first)
            touch(last, row, add);
    });
}

void FlickerLightSpan(i32 firstColumn, i32 row, i32 lastColumn, i32 floor)
{
    span(firstColumn, row, lastColumn, [floor](i32 i, i32 j) {
        u8& c = window.cell(i, j);
        // One draw for each cell inside the window, so the clipping also decides how far the
        // random sequence advances. A dark cell changes by -4 to +11, kept between floor and
        // neutral; others change by -4 to +3.
        const u32 r = rndDraw();
        i64 v;
        if (c < kNeutral)
            v = std::max<i64>(std::min<i64>(i64{c} + (r & 15) - 4, kNeutral), floor);
        else
            v = std::min<i64>(i64{c} + (r & 7) - 4, kBrightest);
        c = clampLight(v);
    });
}

void FlickerLightCircle(i32 cx, i32 cy, i32 radius, i32, i32 floor)
{
    MidpointCircleSpans(cx, cy, radius,
                [floor](i32 first, i32 row, i32 last) { FlickerLightSpan(first, row, last, floor); });
}

// Changes the four cells around a world point. Each gets the amount plus its distance from the
// point, across plus down: fx = 2 and fy = 3 give weights 5, 7, 9 and 11. A negative amount
// subtracts both, and an amount of 0 still adds the weights.
void AddWorldLight(i32, i32 x, i32 y, i32 amount)
{
    const i32 sx = static_cast<i32>((i64{x} - *effectsPlayer.cameraX + 16 * kPixel) / kPixel) + 4;
    const i32 sy = static_cast<i32>((i64{y} - *effectsPlayer.cameraY + 16 * kPixel) / kPixel) + 4;
    const i32 cx = sx / 8, cy = sy / 8, fx = sx & 7, fy = sy & 7;
    const i32 weight[2][2] = {{fx + fy, fx + 8 - fy}, {8 - fx + fy, 16 - fx - fy}};  // [dx][dy]
    for (i32 dx = 0; dx < 2; ++dx)
        for (i32 dy = 0; dy < 2; ++dy)
            touch(cx + dx, cy + dy, [&](i32 i, i32 j) {
                u8& c = window.cell(i, j);
                const i64 w = weight[dx][dy];
                c = amount >= 0 ? clampLight(std::min<i64>(i64{c} + amount + w, kBrightest))
                                : clampLight(std::max<i64>(i64{c} + amount - w, 0));
            });
}

// Scatters 16 single cells around the point, with brightness rising from +16 to +76. `level` sets
// how far out they lie, not how bright they are: the spread is 8 for levels 32 to 2768 and grows
// outside that range.
void AddPlayerLight(i32, i32 x, i32 y, i32 level)
{
    const i64 spread = level < 32 ? i64{32 - level} * 8 : level > 2768 ? i64{level} * 8 - 22136 : 8;
    const u32 t = effectsHooks.gameTicks();
    for (u32 i = 1; i <= 16; ++i) {
        const i64 s = Sine(static_cast<i32>(((32 * (i - 1) + t) * 4) & kSineMask)) / 2048;
        const i64 radius = s < 0 ? s - spread : s + spread;
        // Point i turns i times as fast as the first, so the pattern keeps shifting with the
        // ticks.
        const i32 a = static_cast<i32>((i * t + 128 * (i - 1)) & kSineMask);
        const i64 px = Sine(a) * radius - *effectsPlayer.cameraX + x + 24 * kPixel;
        const i64 py = Cosine(a) * radius - *effectsPlayer.cameraY + y + 24 * kPixel;
        const i64 column = px / (8 * kPixel);
        const i64 row = py / (8 * kPixel);
        // Tested in 64 bits before the casts to i32, as a large level can throw points far outside
        // the window.
        if (column < 0 || column > window.lastColumn || row < 0 || row > window.lastRow)
            continue;
        u8& c = window.cell(static_cast<i32>(column), static_cast<i32>(row));
        c = clampLight(std::min<i64>(i64{c} + 16 + 4 * (i - 1), kBrightest));
    }
}

// Blacks out a disc around the window's middle; q is its squared radius in cells. In narrow views
// the two formulas meet at size 40, where both give 800, so the disc grows without a jump.
void BlackOutLightCircle(i32 size)
{
    const i64 v = size;
    const i64 q = vidGameWidth > 320 ? 2 * v * v : v < 40 ? v * v / 2 : v * v - 800;
    const i64 mi = window.lastColumn / 2, mj = window.lastRow / 2;
    for (i32 j = 0; j <= window.lastRow; ++j)
        for (i32 i = 0; i <= window.lastColumn; ++i)
            if ((i - mi) * (i - mi) + (j - mj) * (j - mj) < q)
                window.cell(i, j) = 0;
}

// Moves each cell a step towards `level`: up by 4, down by 6, or onto it when close. At level 64 a
// cell of 20 becomes 24, 60 and 70 become 64, and 100 becomes 94. This is how the last frame's
// lights fade.
void SetAmbientLight(i32 level)
{
    if (level != ambientLevel) {
        for (i32 v = 0; v < 128; ++v)
            ambientCurve[v] = clampLight(v < level - 4 ? v + 4 : v <= level + 6 ? level : v - 6);
        ambientLevel = level;
    }
    // Eight cells of one level at a time, as most of the map is.
    const i32 cells = window.lastColumn + 1;
    for (i32 j = 0; j <= window.lastRow; ++j) {
        u8* row = &window.cell(0, j);
        i32 i = 0;
        for (; i + 8 <= cells; i += 8) {
            u64 eight;
            std::memcpy(&eight, row + i, 8);
            // Repeating the lowest byte gives the same word only when all eight cells are equal;
            // one lookup then serves them all.
            if (eight == (eight & 0xFF) * 0x0101010101010101u) {
                eight = ambientCurve[eight & 127] * 0x0101010101010101u;
                std::memcpy(row + i, &eight, 8);
                continue;
            }
            for (i32 k = i; k < i + 8; ++k)
                row[k] = ambientCurve[row[k] & 127];
        }
        for (; i < cells; ++i)
            row[i] = ambientCurve[row[i] & 127];
    }
}

void DrawLightMap(i32)
{
    const bool hardware = displayHooks.hardwareAcceleration();
    const bool ambient = effectsHooks.ambientLighting();
    if (effectsHooks.lowDetail() && !(ambient && !hardware))
        return;
    const EffectsPlayerFields& pl = effectsPlayer;
    SelectLightWindow(*pl.viewLeft, *pl.viewTop);

    // A reference to the player's own field, so the level moves on from frame to frame: by 1
    // towards the target while the light is on, by 2 up to neutral when it is off. Without ambient
    // light, with hardware acceleration or with a water line it is neutral at once.
    i32& level = *pl.lightLevel;
    if (!ambient || hardware || WaterLine != kNoWater)
        level = kNeutral;
    else if (*pl.lightOn == 0)
        level = level < kNeutral ? level + 2 : kNeutral;
    else if (level != *pl.lightTarget)
        level += level < *pl.lightTarget ? 1 : -1;
    // Must come before the lights, which add to the faded cells.
    SetAmbientLight(level);

    if (*pl.lightFlag && *pl.lightKind == 7)
        AddPlayerLight(0, *pl.x, *pl.y, 64);
    addObjectLights(*pl.cameraX, *pl.cameraY);
    const u32 tick = effectsHooks.gameTicks();
    addTrail(tick);
    playerPool(viewPixel(*pl.x, *pl.cameraX), viewPixel(*pl.y, *pl.cameraY));
    // After the lights, so that none of them brightens the blacked-out disc again.
    if (*pl.exitEffect > 0)
        BlackOutLightCircle(*pl.exitEffect);
    // Any application state but 0 (inactive, or paused from the menu) holds
    // the game, as the game loop sees it.
    if (effectsHooks.gamePaused() || winAppState != 0)
        fillWindow(window.lastColumn - 1, window.lastRow - 1, static_cast<u8>(std::clamp(level - 16, 0, 127)));
    else
        smooth();
    // Added after smoothing, so that its points stay sharp, and over the flat fill of a held game
    // too.
    if (*pl.presence && *pl.subStateTimer > 0 && *pl.subState == 4)
        AddPlayerLight(0, *pl.x, *pl.y, *pl.subStateTimer);
    ApplyLightMap();
}

void ApplyLightMap()
{
    if (!vidPixels)
        return;
    // Limits the view to blocks whose right and lower corners lie at most at lastColumn - 1 and
    // lastRow - 1, the last cells fillWindow sets. At 320 pixels lastColumn is 44 and columns
    // 2..42 are read.
    const i32 w = static_cast<i32>(std::min<u32>(vidGameWidth, 8 * (window.lastColumn - 3)));
    const i32 h = static_cast<i32>(std::min<u32>(vidGameHeight, 8 * (window.lastRow - 3)));
    const bool wide = vidBitsPerPixel == 16;
    const BlockLighter& light = BlockLighterFor(vidBitsPerPixel, vidPixelFormat.code);
    const i32 bytes = wide ? 2 : 1;
    const i32 blocks = (w + 7) / 8;
    for (i32 y = 0, j = 2; y < h; y += 8, ++j) {
        // A row of blocks whose corners are all neutral is left as it is.
        if (allNeutral(&window.cell(2, j), blocks + 1) && allNeutral(&window.cell(2, j + 1), blocks + 1))
            continue;
        const i32 rows = std::min(8, h - y);
        for (i32 x = 0, i = 2; x < w; x += 8, ++i) {
            i32 c00 = window.cell(i, j), c01 = window.cell(i + 1, j);
            i32 c10 = window.cell(i, j + 1), c11 = window.cell(i + 1, j + 1);
            // Tested before the halving below, since 65 would also halve to 32 and yet is not
            // neutral.
            if (c00 == kNeutral && c01 == kNeutral && c10 == kNeutral && c11 == kNeutral)
                continue;
            const i32 columns = std::min(8, w - x);
            u8* at = vidPixels + static_cast<ptrdiff_t>(y) * vidPitch + static_cast<ptrdiff_t>(x) * bytes;
            // 16-bit screens light in 64 levels.
            if (wide) {
                c00 /= 2;
                c01 /= 2;
                c10 /= 2;
                c11 /= 2;
            }
            // At 16 bits a level of 1 has become 0 here and is black as well.
            if ((c00 | c01 | c10 | c11) == 0) {
                fillBlack(at, columns * bytes, rows);
                continue;
            }
            // Runs of blocks of one level, as a dark or a held game is, go row by row.
            if (light.flatRun && columns == 8 && c00 == c01 && c00 == c10 && c00 == c11) {
                const i32 n = flatRunLength(i, j, (w - x) / 8, c00, wide ? 1 : 0);
                light.flatRun(at, 8 * n, rows, c00);
                // The loop adds the last block's step itself, so only n - 1 blocks are skipped
                // here.
                x += 8 * (n - 1);
                i += n - 1;
                continue;
            }
            const LightBlock b = LightBlockSteps(c00, c01, c10, c11);
            if (columns == 8)
                light.wholeBlock(at, rows, b);
            else
                light.partBlock(at, columns, rows, b);
        }
    }
}
