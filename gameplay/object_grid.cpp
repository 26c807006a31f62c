#include "gameplay/object_grid.h"

#include "engine/level_data.h"
#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/game_object.h"
#include "gameplay/object_table.h"

#include <algorithm>
#include <array>

namespace {

constexpr i32 kPixel = 0x10000;
constexpr int kCellShift = 5;  // cells of 32 pixels

// Where an object may be: its position and its frame's rectangle at either
// facing, in whole pixels, right and bottom edges excluded. A turn needs no
// new filing.
struct Reach {
    i64 left, top, right, bottom;
};

Reach reachOf(const GameObject& object)
{
    const i64 x = object.m_x / kPixel, y = object.m_y / kPixel;
    Reach reach{x, y, x + 1, y + 1};
    if (const AnimFrame* frame = object.m_frame) {
        const i64 ox = frame->origin.x, oy = frame->origin.y;
        reach.left = std::min({reach.left, x + ox, x - ox - frame->width});
        reach.right = std::max({reach.right, x + ox + frame->width, x - ox});
        reach.top = std::min(reach.top, y + oy);
        reach.bottom = std::max(reach.bottom, y + oy + frame->height);
    }
    return reach;
}

// Every live object is filed by the cell of its reach's top-left corner;
// corners outside the level go to the nearest edge cell, which keeps the
// filing in the order of the corners, so that a question for a rectangle
// looks from the cell a reach as wide and high as the widest and highest
// filed one before it to the cell of the rectangle's far corner. A cell
// keeps its objects' reaches beside their slots, in no order.
class ObjectGrid {
public:
    bool active() const { return active_; }

    void begin()
    {
        const i32 columns = static_cast<i32>(((i64{LevelLastColumn} + 1) * 32 >> kCellShift) + 1);
        const i32 rows = static_cast<i32>(((i64{LevelLastRow} + 1) * 32 >> kCellShift) + 1);
        if (columns != columns_ || rows != rows_) {
            columns_ = std::max(columns, 1);
            rows_ = std::max(rows, 1);
            cells_.assign(static_cast<size_t>(columns_) * rows_, {});
        } else {
            for (std::vector<Entry>& cell : cells_)
                cell.clear();
        }
        cellOf_.fill(kNone);
        for (i32 slot : loose_)
            isLoose_[static_cast<size_t>(slot)] = false;
        loose_.clear();
        stepping_ = kNone;
        widest_ = highest_ = 0;
        active_ = true;
        for (i32 slot = 1; slot < HighestObject; ++slot)
            file(slot);
    }

    void end() { active_ = false; }

    // While its step runs it is looked at on every question.
    void beginStep(i32 slot)
    {
        if (active_ && slot >= 1 && slot < kObjectCapacity)
            stepping_ = slot;
    }

    void fileAfterStep(i32 slot)
    {
        if (!active_ || slot < 1 || slot >= kObjectCapacity)
            return;
        if (stepping_ == slot)
            stepping_ = kNone;
        if (isLoose_[static_cast<size_t>(slot)]) {
            isLoose_[static_cast<size_t>(slot)] = false;
            loose_.erase(std::find(loose_.begin(), loose_.end(), slot));
        }
        file(slot);
    }

    // Made during the loop, its maker may still place it: until its step
    // has run it is looked at on every question.
    void loosen(i32 slot)
    {
        if (!active_ || slot < 1 || slot >= kObjectCapacity || isLoose_[static_cast<size_t>(slot)])
            return;
        unfile(slot);
        isLoose_[static_cast<size_t>(slot)] = true;
        loose_.push_back(slot);
    }

    void refile(i32 slot)
    {
        if (!active_ || slot < 1 || slot >= kObjectCapacity || slot == stepping_)
            return;
        if (!isLoose_[static_cast<size_t>(slot)])
            file(slot);
    }

    // Visits, in no order, every slot above `after` (and below
    // HighestObject) filed where it may meet the rectangle (right and bottom
    // excluded), and every loose one.
    template <class Visit>
    void forEachNear(i64 left, i64 top, i64 right, i64 bottom, i32 after, Visit visit) const
    {
        const i32 limit = std::min(HighestObject, ObjectCapacity);
        const i32 firstColumn = column(left - widest_), lastColumn = column(right);
        const i32 firstRow = row(top - highest_), lastRow = row(bottom);
        for (i32 r = firstRow; r <= lastRow; ++r)
            for (i32 c = firstColumn; c <= lastColumn; ++c)
                for (const Entry& filed : cells_[static_cast<size_t>(r) * columns_ + c])
                    if (filed.slot > after && filed.slot < limit && filed.left < right && filed.right > left &&
                        filed.top < bottom && filed.bottom > top && filed.slot != stepping_)
                        visit(filed.slot);
        for (i32 slot : loose_)
            if (slot > after && slot < limit)
                visit(slot);
        if (stepping_ > after && stepping_ < limit && !isLoose_[static_cast<size_t>(stepping_)])
            visit(stepping_);
    }

private:
    static constexpr i32 kNone = -1;

    // A filed object: its slot and where it may be. A reach fits 32 bits:
    // positions are whole pixels of 16.16 values and frames are small.
    struct Entry {
        i32 slot;
        i32 left, top, right, bottom;
    };

    static i32 cellOf(i64 pixels, i32 cells)
    {
        return static_cast<i32>(std::clamp<i64>(pixels >> kCellShift, 0, cells - 1));
    }
    i32 column(i64 x) const { return cellOf(x, columns_); }
    i32 row(i64 y) const { return cellOf(y, rows_); }

    void file(i32 slot)
    {
        const GameObject& object = *ObjectAt(slot);
        if (!object.m_aiFunction) {
            unfile(slot);
            return;
        }
        const Reach reach = reachOf(object);
        widest_ = std::max(widest_, reach.right - reach.left);
        highest_ = std::max(highest_, reach.bottom - reach.top);
        const i32 cell = row(reach.top) * columns_ + column(reach.left);
        const Entry entry{slot, static_cast<i32>(reach.left), static_cast<i32>(reach.top),
                          static_cast<i32>(reach.right), static_cast<i32>(reach.bottom)};
        std::vector<Entry>& entries = cells_[static_cast<size_t>(cell)];
        if (cellOf_[slot] == cell) {
            entries[static_cast<size_t>(placeOf_[slot])] = entry;
            return;
        }
        unfile(slot);
        cellOf_[slot] = cell;
        placeOf_[slot] = static_cast<i32>(entries.size());
        entries.push_back(entry);
    }

    void unfile(i32 slot)
    {
        const i32 cell = cellOf_[slot];
        if (cell == kNone)
            return;
        std::vector<Entry>& entries = cells_[static_cast<size_t>(cell)];
        const i32 place = placeOf_[slot];
        entries[static_cast<size_t>(place)] = entries.back();
        placeOf_[entries[static_cast<size_t>(place)].slot] = place;
        entries.pop_back();
        cellOf_[slot] = kNone;
    }

    static std::array<i32, kObjectCapacity> filled(i32 value)
    {
        std::array<i32, kObjectCapacity> cells;
        cells.fill(value);
        return cells;
    }

    bool active_ = false;
    i32 columns_ = 0, rows_ = 0;
    i64 widest_ = 0, highest_ = 0;
    std::vector<std::vector<Entry>> cells_;
    std::array<i32, kObjectCapacity> cellOf_ = filled(kNone);
    std::array<i32, kObjectCapacity> placeOf_{};  // the entry's index in its cell
    std::array<bool, kObjectCapacity> isLoose_{};
    std::vector<i32> loose_;
    i32 stepping_ = kNone;  // the slot whose step runs
};

ObjectGrid grid;

}  // namespace

void ObjectsNear(i32 left, i32 top, i32 right, i32 bottom, i32 after, std::vector<i32>& slots)
{
    slots.clear();
    if (grid.active()) {
        grid.forEachNear(left, top, i64{right} + 1, i64{bottom} + 1, after, [&](i32 slot) { slots.push_back(slot); });
        std::sort(slots.begin(), slots.end());
        return;
    }
    for (i32 slot = std::max(after + 1, 1); slot < std::min(HighestObject, ObjectCapacity); ++slot)
        slots.push_back(slot);
}

i32 NextOverlappingObject(const GameObject& self, i32 after, ObjectFilter accept)
{
    const AnimFrame* frame = self.m_frame;
    if (!frame || !frame->mask)
        return -1;  // overlaps nothing
    const auto answers = [&](i32 slot) {
        const GameObject& other = *ObjectAt(slot);
        return &other != &self && other.m_aiFunction && accept(other) && ObjectsOverlap(self, other) > 0;
    };
    if (!grid.active()) {
        for (i32 slot = after + 1; slot < std::min(HighestObject, ObjectCapacity); ++slot)
            if (answers(slot))
                return slot;
        return -1;
    }
    // Those near it, in order, up to the first that answers; past as many
    // as a few cells hold, the lowest that answers as they come.
    constexpr int kSorted = 64;
    std::array<i32, kSorted> near;
    int count = 0;
    i32 lowest = kObjectCapacity;
    const Reach reach = reachOf(self);
    grid.forEachNear(reach.left, reach.top, reach.right, reach.bottom, after, [&](i32 slot) {
        if (count < kSorted) {
            int at = count++;
            for (; at > 0 && near[at - 1] > slot; --at)
                near[at] = near[at - 1];
            near[at] = slot;
        } else if (slot < lowest && answers(slot)) {
            lowest = slot;
        }
    });
    for (int i = 0; i < count && near[i] < lowest; ++i)
        if (answers(near[i]))
            return near[i];
    return lowest < kObjectCapacity ? lowest : -1;
}

void BeginObjectGrid()
{
    grid.begin();
}

void FileObjectAfterStep(i32 slot)
{
    grid.fileAfterStep(slot);
}

void BeginObjectStep(i32 slot)
{
    grid.beginStep(slot);
}

void LooseObject(i32 slot)
{
    grid.loosen(slot);
}

void RefileObject(i32 slot)
{
    grid.refile(slot);
}

void EndObjectGrid()
{
    grid.end();
}
