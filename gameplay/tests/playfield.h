// A playfield of a given size in tiles with an empty event map, and the
// property lists that the tests of objects build with the forge writers.
#pragma once

#include "engine/level_data.h"
#include "engine/property_list.h"
#include "tools/forge/writers/property_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace object_testing {

class TestPlayfield {
protected:
    // Columns x rows tiles with an empty event map.
    void makeLevel(u32 columns, u32 rows)
    {
        LayerWidth[3] = columns;
        LayerHeight[3] = rows;
        cells.assign(size_t{columns} * rows, EventCell{});
        rowPointers.resize(rows);
        for (u32 row = 0; row < rows; ++row)
            rowPointers[row] = &cells[size_t{row} * columns];
        EventMap = rowPointers.data();
        EventMapWidth = columns;
        EventMapHeight = rows;
    }

    // Gives a property list built by the writer to an event cell or a base
    // object.
    void setProperties(PropertyList& list, std::vector<forge::Property> properties)
    {
        blocks.push_back(forge::propertyBlock(std::move(properties)));
        ASSERT_TRUE(list.Attach(blocks.back().data(), blocks.back().size()));
    }

    std::vector<EventCell> cells;
    std::vector<EventCell*> rowPointers;
    std::vector<forge::Bytes> blocks;
};

}  // namespace object_testing
