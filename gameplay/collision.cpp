#include "gameplay/collision.h"

#include "engine/level_data.h"
#include "engine/little_endian.h"
#include "engine/sprite_library.h"
#include "engine/tile_set.h"
#include "gameplay/event_map.h"
#include "gameplay/game_object.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/stored_sums.h"
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

i32 LastProbedEventKind = 0;

namespace {

constexpr int kPlayfield = 3;
constexpr i32 kPixel = 0x10000;

// Event kinds 1 to 28 whose tiles do not block the filtered row query.
constexpr bool passesFilter(u32 kind)
{
    return kind == 3 || kind == 4 || kind == 7 || kind == 15;
}

bool hasPlayfield()
{
    return LayerRows[kPlayfield] && LevelLastColumn >= 0 && LevelLastRow >= 0;
}

// The tile word at a tile inside the level.
u16 tileAt(i32 column, i32 row)
{
    return LayerTile(kPlayfield, static_cast<u32>(column), static_cast<u32>(row));
}

u32 maskRow(u16 word, i32 pixelRow)
{
    return loadU32(TileSet.mask[word] + 4 * pixelRow);
}

// Bits first to last (0..31) of a mask row.
u32 bitRange(i32 first, i32 last)
{
    const u32 upTo = last == 31 ? ~0u : (1u << (last + 1)) - 1;
    return upTo & ~((1u << first) - 1);
}

i32 rowSpan(i32 x, i32 n, i32 y, bool filtered)
{
    if (!hasPlayfield())
        return 0;
    const i32 row = y / 32;
    if (row < 0 || row > LevelLastRow)
        return 0;
    const i64 end = i64{x} + n;
    for (i64 p = x; p <= end;) {
        const i32 bit = static_cast<i32>(p & 31);
        const i64 last = std::min(end, p + (31 - bit));
        const i64 column = p / 32;
        if (column >= 0 && column <= LevelLastColumn) {
            const u16 word = tileAt(static_cast<i32>(column), row);
            if (word) {
                const u32 kind = GetEventValueAt(static_cast<u32>(column), static_cast<u32>(row));
                LastProbedEventKind = static_cast<i32>(kind);
                const bool clear = filtered && kind >= 1 && kind <= 28 && passesFilter(kind);
                if (!clear && (maskRow(word, y & 31) & bitRange(bit, bit + static_cast<i32>(last - p))))
                    return 1;
            }
        }
        p = last + 1;
    }
    return 0;
}

struct FrameBox {
    const AnimFrame* frame;
    i32 left, top, right, bottom;
    bool mirrored;
};

FrameBox frameBox(const GameObject& object)
{
    const AnimFrame& frame = *object.m_frame;
    const i32 x = object.m_x / kPixel;
    const i32 y = object.m_y / kPixel;
    FrameBox box{&frame, 0, y + frame.origin.y, 0, y + frame.origin.y + frame.height, object.m_facing < 0};
    if (box.mirrored) {
        box.right = x - frame.origin.x;
        box.left = box.right - frame.width;
    } else {
        box.left = x + frame.origin.x;
        box.right = box.left + frame.width;
    }
    return box;
}

constexpr i32 kBoxPush = 0x6000;

bool isBox(const GameObject& object)
{
    const AIFunction box = AIFunctionOf(AI_CODE_BOX);
    return box && object.m_aiFunction == box;
}

// Half a box's frame less 2 pixels, 16.16.
struct HalfSize {
    i32 w, h;
};
HalfSize halfSize(const GameObject& object)
{
    const AnimFrame* frame = object.m_frame;
    return frame ? HalfSize{(frame->width - 4) * 32768, (frame->height - 4) * 32768} : HalfSize{0, 0};
}

// The boxes' broad phase. While the object loop runs, every box is filed in
// a grid of 32-pixel cells by the cell of its centre; positions outside the
// level go to the nearest edge cell, which keeps the filing in the order of
// the positions. A box moves, changes its frame or becomes a box during the
// loop only in its own step or when it is created, and each of those files
// it again, so the grid always holds every box where it is now.
class BoxGrid {
public:
    bool active() const { return active_; }

    void begin()
    {
        const i32 columns = std::max(LevelLastColumn + 1, 1);
        const i32 rows = std::max(LevelLastRow + 1, 1);
        if (columns != columns_ || rows != rows_) {
            columns_ = columns;
            rows_ = rows;
            heads_.assign(static_cast<size_t>(columns) * rows, kNone);
            cellOf_.fill(kNone);
        } else {
            for (i32& cell : cellOf_)
                if (cell != kNone) {
                    heads_[static_cast<size_t>(cell)] = kNone;
                    cell = kNone;
                }
        }
        maxHalf_ = {0, 0};
        active_ = true;
        for (i32 slot = 1; slot < HighestObject; ++slot)
            refile(slot);
    }

    void end() { active_ = false; }

    // Takes the slot out of its cell and files it again where it stands now,
    // when it is a box.
    void refile(i32 slot)
    {
        if (!active_ || slot < 1 || slot >= kObjectCapacity)
            return;
        unfile(slot);
        const GameObject& object = *ObjectAt(slot);
        if (!isBox(object))
            return;
        const HalfSize half = halfSize(object);
        maxHalf_.w = std::max(maxHalf_.w, half.w);
        maxHalf_.h = std::max(maxHalf_.h, half.h);
        const i32 cell = row(object.m_y) * columns_ + column(object.m_x);
        cellOf_[slot] = cell;
        next_[slot] = heads_[static_cast<size_t>(cell)];
        previous_[slot] = kNone;
        if (next_[slot] != kNone)
            previous_[next_[slot]] = slot;
        heads_[static_cast<size_t>(cell)] = slot;
    }

    // Whether visit gives true for a box filed in a cell that a box of the
    // half size at (x, y) can reach.
    template <class Visit>
    bool anyNear(i32 x, i32 y, HalfSize own, Visit visit) const
    {
        const i64 reachX = i64{own.w} + maxHalf_.w;
        const i64 reachY = i64{own.h} + maxHalf_.h;
        if (reachX <= 0 || reachY <= 0)
            return false;
        const i32 left = column(x - reachX), right = column(x + reachX);
        const i32 top = row(y - reachY), bottom = row(y + reachY);
        for (i32 r = top; r <= bottom; ++r)
            for (i32 c = left; c <= right; ++c)
                for (i32 slot = heads_[static_cast<size_t>(r * columns_ + c)]; slot != kNone; slot = next_[slot])
                    if (visit(slot))
                        return true;
        return false;
    }

private:
    static constexpr i32 kNone = -1;

    static i32 cellOf(i64 position, i32 cells)
    {
        return static_cast<i32>(std::clamp<i64>((position >> 16) >> 5, 0, cells - 1));
    }
    i32 column(i64 x) const { return cellOf(x, columns_); }
    i32 row(i64 y) const { return cellOf(y, rows_); }

    void unfile(i32 slot)
    {
        const i32 cell = cellOf_[slot];
        if (cell == kNone)
            return;
        if (previous_[slot] != kNone)
            next_[previous_[slot]] = next_[slot];
        else
            heads_[static_cast<size_t>(cell)] = next_[slot];
        if (next_[slot] != kNone)
            previous_[next_[slot]] = previous_[slot];
        cellOf_[slot] = kNone;
    }

    bool active_ = false;
    i32 columns_ = 0, rows_ = 0;
    HalfSize maxHalf_{0, 0};
    std::vector<i32> heads_;  // the first box of each cell
    std::array<i32, kObjectCapacity> cellOf_ = filled(kNone);
    std::array<i32, kObjectCapacity> next_{}, previous_{};

    static std::array<i32, kObjectCapacity> filled(i32 value)
    {
        std::array<i32, kObjectCapacity> cells;
        cells.fill(value);
        return cells;
    }
};

BoxGrid boxGrid;

// Whether another box overlaps the box in the slot at (x, y). Only whether
// one does counts, so the grid may offer the boxes in any order.
bool blockedByBox(i32 slot, i32 x, i32 y)
{
    const HalfSize own = halfSize(*ObjectAt(slot));
    const auto overlaps = [&](i32 other) {
        const GameObject& box = *ObjectAt(other);
        if (other == slot || !isBox(box))
            return false;
        const HalfSize size = halfSize(box);
        return std::abs(i64{box.m_x} - x) < i64{own.w} + size.w && std::abs(i64{box.m_y} - y) < i64{own.h} + size.h;
    };
    if (boxGrid.active())
        return boxGrid.anyNear(x, y, own, [&](i32 other) { return other < HighestObject && overlaps(other); });
    for (i32 other = 1; other < HighestObject; ++other)
        if (overlaps(other))
            return true;
    return false;
}

// Both floor corners of the box at (x, y) clear.
bool overNothing(const GameObject& box, i32 x, i32 y)
{
    const HalfSize half = halfSize(box);
    const AnimFrame* frame = box.m_frame;
    const i32 floorY = Wrapped(y + i64{frame ? frame->origin.y + frame->height : 0} * kPixel);
    return IsSolidAt(Wrapped(i64{x} - half.w), floorY) == 0 && IsSolidAt(Wrapped(i64{x} + half.w), floorY) == 0;
}

u8 restingState(const GameObject& box)
{
    return box.m_drawMode ? BOX_PUSHED : BOX_RESTING;
}

// Bits at to at + count - 1 (count 1 to 32) of a mask, as the low bits of a
// word; the word after the first is read only when the bits reach into it.
u32 maskBits(const u8* mask, i64 at, int count)
{
    const i64 word = at / 32;
    const int shift = static_cast<int>(at % 32);
    u64 bits = loadU32(mask + 4 * word);
    if (shift + count > 32)
        bits |= u64{loadU32(mask + 4 * (word + 1))} << 32;
    return static_cast<u32>((bits >> shift) & ((u64{1} << count) - 1));
}

// The low `count` bits of a word in the opposite order.
u32 reversed(u32 bits, int count)
{
    bits = (bits >> 1 & 0x55555555u) | (bits & 0x55555555u) << 1;
    bits = (bits >> 2 & 0x33333333u) | (bits & 0x33333333u) << 2;
    bits = (bits >> 4 & 0x0F0F0F0Fu) | (bits & 0x0F0F0F0Fu) << 4;
    bits = (bits >> 8 & 0x00FF00FFu) | (bits & 0x00FF00FFu) << 8;
    bits = bits >> 16 | bits << 16;
    return bits >> (32 - count);
}

}  // namespace

i32 IsSolidAt(i32 x, i32 y)
{
    const i32 px = x >> 16;
    const i32 py = y >> 16;
    if (!hasPlayfield() || static_cast<u32>(px) > static_cast<u32>(LevelRightPixel) ||
        static_cast<u32>(py) > static_cast<u32>(LevelBottomPixel))
        return -2;
    const u16 word = tileAt(px / 32, py / 32);
    if (!word)
        return 0;
    LastProbedEventKind = static_cast<i32>(GetEventValueAt(static_cast<u32>(px / 32), static_cast<u32>(py / 32)));
    return (maskRow(word, py & 31) >> (px & 31)) & 1;
}

i32 IsSolidRowSpan(i32 x, i32 n, i32 y)
{
    return rowSpan(x, n, y, false);
}

i32 IsSolidRowSpanFiltered(i32 x, i32 n, i32 y)
{
    return rowSpan(x, n, y, true);
}

i32 IsSolidColumnSpan(i32 x, i32 y, i32 n)
{
    const i32 column = x / 32;
    if (!hasPlayfield() || column < 0 || column > LevelLastColumn)
        return 0;
    const i32 bit = x & 31;
    for (i64 row = y; row <= i64{y} + n; ++row) {
        if (row < 0 || row > LevelBottomPixel)
            continue;
        const i32 pixelRow = static_cast<i32>(row);
        const u16 word = tileAt(column, pixelRow / 32);
        if (!word)
            continue;
        LastProbedEventKind = static_cast<i32>(GetEventValueAt(static_cast<u32>(column), static_cast<u32>(pixelRow / 32)));
        if ((maskRow(word, pixelRow & 31) >> bit) & 1)
            return static_cast<i32>(row - y + 1);
    }
    return n + 1;
}

i32 ObjectsOverlap(const GameObject& a, const GameObject& b)
{
    if (!a.m_frame || !a.m_frame->mask || !b.m_frame || !b.m_frame->mask)
        return 0;
    const FrameBox boxA = frameBox(a);
    const FrameBox boxB = frameBox(b);
    const i32 left = std::max(boxA.left, boxB.left);
    const i32 right = std::min(boxA.right, boxB.right);
    const i32 top = std::max(boxA.top, boxB.top);
    const i32 bottom = std::min(boxA.bottom, boxB.bottom);
    if (left >= right || top >= bottom)
        return 0;
    // Index of the bit of column `left` in a row; a mirrored frame is read
    // from its right end backwards.
    auto start = [left](const FrameBox& box, i32 row) -> i64 {
        const i64 base = i64{row - box.top} * box.frame->width;
        return box.mirrored ? base + (box.right - 1 - left) : base + (left - box.left);
    };
    // Counted up to 8, the count does not depend on the order the pixels
    // are looked at in: the rows are compared up to 32 pixels at a time. A
    // mirrored row's bits run against its pixels; of two rows that run
    // opposite ways, the second's bits are turned round.
    i32 count = 0;
    const i32 width = right - left;
    const auto chunk = [](const FrameBox& box, i64 at, i32 done, int n) {
        return maskBits(box.frame->mask, box.mirrored ? at - done - n + 1 : at + done, n);
    };
    for (i32 row = top; row < bottom; ++row) {
        const i64 bitA = start(boxA, row);
        const i64 bitB = start(boxB, row);
        for (i32 done = 0; done < width; done += 32) {
            const int n = std::min(32, width - done);
            const u32 bitsA = chunk(boxA, bitA, done, n);
            const u32 bitsB = boxA.mirrored == boxB.mirrored ? chunk(boxB, bitB, done, n)
                                                             : reversed(chunk(boxB, bitB, done, n), n);
            for (u32 both = bitsA & bitsB; both; both &= both - 1)
                if (++count == 8)
                    return 8;
        }
    }
    return count;
}

i32 IsInsideLevelBounds(i32 x, i32 y)
{
    constexpr i64 kMarginX = i64{320} << 16;
    constexpr i64 kMarginY = i64{200} << 16;
    return x >= -kMarginX && x < LevelRightEdge + kMarginX && y >= -kMarginY && y < LevelBottomEdge + kMarginY;
}

i32 DropObjectToFloor(i32 slot)
{
    GameObject& object = *ObjectAt(slot);
    const AnimFrame* frame = object.m_frame;
    const i32 dx = frame ? frame->width / 2 + frame->origin.x : 0;
    const i32 dy = frame ? frame->origin.y + frame->height : 0;
    for (;;) {
        const i32 probe = IsSolidAt(object.m_x + dx * kPixel, object.m_y + dy * kPixel);
        if (probe != 0)
            return probe;
        if (object.m_y >= LevelBottomEdge)
            return object.m_y;
        object.m_y += kPixel;
    }
}

i32 DropToGround(i32 slot)
{
    GameObject& object = *ObjectAt(slot);
    object.SetFrame(0);
    // A stored position may lie anywhere; the step wraps as 32-bit sums do.
    object.m_y = Wrapped(i64{object.m_y} - 15 * kPixel);
    if (object.m_y >= LevelBottomEdge)
        return LevelBottomEdge;
    const AnimFrame* frame = object.m_frame;
    const i32 dx = frame ? frame->width / 2 + frame->origin.x : 0;
    const i32 dy = frame ? frame->origin.y - frame->ref1.y : 0;
    for (;;) {
        const i32 probe = IsSolidAt(object.m_x + dx * kPixel, object.m_y + dy * kPixel);
        if (probe != 0)
            return probe;
        if (object.m_y >= LevelBottomEdge)
            return object.m_y;
        object.m_y += kPixel;
    }
}

i32 IsNearCamera(i32 x, i32 y)
{
    const Tplayer& p = LocalPlayer;
    if (!p.m_presence || !p.m_playerNumber)
        return 0;
    return std::abs(i64{x} - p.m_x) <= i64{960} * kPixel && std::abs(i64{y} - p.m_y) <= i64{800} * kPixel;
}

void ReleaseStandOnObject(i32 slot)
{
    Tplayer& p = LocalPlayer;
    if (!p.m_presence || p.m_linkedObject != slot)
        return;
    p.m_linkedObject = p.m_linkKind = p.m_carryDx = p.m_carryDy = 0;
}

void DetachObjectFromPlayer(i32 slot)
{
    Tplayer& p = LocalPlayer;
    if (p.m_presence && (p.m_carrying == slot || p.m_linkedObject == slot))
        p.m_carrying = p.m_linkedObject = p.m_linkKind = p.m_carryDx = p.m_carryDy = 0;
    ObjectAt(slot)->m_speedX = 0;
}

void SeparateBoxes(i32 slot, i32* x, i32* y)
{
    GameObject& box = *ObjectAt(slot);
    const HalfSize half = halfSize(box);
    if ((*x < box.m_x && IsSolidAt(Wrapped(i64{*x} - half.w), *y) != 0) ||
        (*x > box.m_x && IsSolidAt(Wrapped(i64{*x} + half.w), *y) != 0))
        *x = box.m_x;
    const bool blocked = blockedByBox(slot, *x, *y);
    if (blocked) {
        *x = box.m_x;
        *y = box.m_y;
    }
    box.m_state = !blocked && overNothing(box, *x, *y) ? u8{BOX_FALLING} : restingState(box);
}

i32 PushBoxSideways(i32 slot, i32 direction)
{
    GameObject& box = *ObjectAt(slot);
    const HalfSize half = halfSize(box);
    // A stored box may stand anywhere: its sides and its step wrap as the
    // objects' 32-bit sums do.
    const i32 left = Wrapped(i64{box.m_x} - half.w);
    const i32 right = Wrapped(i64{box.m_x} + half.w);
    const i32 top = Wrapped(i64{box.m_y} - half.h);
    if (IsSolidAt(left, top) != 0 || IsSolidAt(right, top) != 0)
        return 0;
    i32 moved = 0;
    i32 step = 0;
    if (direction < 0 && IsSolidAt(left, box.m_y) == 0)
        step = -kBoxPush;
    else if (direction > 0 && IsSolidAt(right, box.m_y) == 0)
        step = kBoxPush;
    const i32 x = Wrapped(i64{box.m_x} + step);
    if (step != 0 && !blockedByBox(slot, x, box.m_y)) {
        moved = step;
        box.m_x = x;
    }
    if (overNothing(box, box.m_x, box.m_y)) {
        box.m_state = BOX_FALLING;
    } else {
        rndDraw();  // drawn and not used, which keeps the random sequence in step
        box.m_state = restingState(box);
    }
    return moved;
}

void BeginBoxGrid()
{
    boxGrid.begin();
}

void RefileBox(i32 slot)
{
    boxGrid.refile(slot);
}

void EndBoxGrid()
{
    boxGrid.end();
}
