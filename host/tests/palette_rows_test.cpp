/*
 * Compares each row converter the processor offers with a plain palette look-up over the same
 * fixed-seed random indices. One converter serves both palettes in turn, so an entry left over
 * from the first shows up as a wrong colour.
 */
#include "host/palette_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace host {
namespace {

// Every way the processor has converts rows of every width as a plain
// lookup does, and follows a palette that changes.
TEST(PaletteRows, EveryWayIsAPlainLookup)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> indices(1000);
    for (std::uint8_t& index : indices)
        index = static_cast<std::uint8_t>(random());
    std::uint32_t palettes[2][256];
    // Random colours fill the top byte too; convert must leave it zero, hence the mask in the
    // comparison.
    for (auto& palette : palettes)
        for (std::uint32_t& colour : palette)
            colour = random();

    for (const PaletteRows::Way way : {PaletteRows::Way::Table, PaletteRows::Way::TableAvx2, PaletteRows::Way::BytePlanes}) {
        if (!PaletteRows::available(way))
            continue;
        PaletteRows rows(way);
        for (const auto& palette : palettes) {
            rows.follow(palette);
            for (const int width : {0, 1, 7, 63, 64, 65, 127, 640, 1000}) {
                // The extra last pixel is a marker; at width 0 it is the whole buffer.
                std::vector<std::uint32_t> out(static_cast<size_t>(width) + 1, 0xDEADBEEF);
                rows.convert(indices.data(), out.data(), width);
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(out[x], palette[indices[x]] & 0xFFFFFF) << "way " << int(way) << ", width " << width << ", x " << x;
                EXPECT_EQ(out[width], 0xDEADBEEF) << "written past the row, width " << width;
            }
        }
    }
}

}  // namespace
}  // namespace host
