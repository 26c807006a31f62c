/*
 * Draws debug text and the debug overlay on a TestScreen and checks the pixels. Text is compared
 * as a whole picture in characters, while the overlay is probed at chosen pixels.
 */
#include "engine/debug_overlay.h"
#include "engine/sprite_queue.h"
#include "engine/tests/test_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen's pixels as rows of '#' (the colour) and '.'.
std::vector<std::string> picture(const TestScreen& screen, u32 colour)
{
    std::vector<std::string> rows;
    for (i32 y = 0; y < screen.height(); ++y) {
        std::string row;
        for (i32 x = 0; x < screen.width(); ++x)
            row += screen.at(x, y) == colour ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(DebugText, DrawsSevenSegmentCellsSixPixelsApart)
{
    for (i32 bpp : {8, 16}) {
        TestScreen screen(20, 9, bpp);
        FillBackBuffer(0);
        DrawDebugText(1, 1, "1-2", 15);
        const std::vector<std::string> expected = {
            "....................",
            "..............###...",
            ".....#...........#..",
            ".....#...........#..",
            "........###...###...",
            ".....#.......#......",
            ".....#.......#......",
            "..............###...",
            "....................",
        };
        // Colour 15 is expected as the index itself at 8 bits and as 0xFFFF at 16 bits.
        EXPECT_EQ(picture(screen, bpp == 8 ? 15 : 0xFFFF), expected) << bpp;
    }
}

TEST(DebugText, LeavesOutCellsAcrossTheEdgesAndUnknownCharacters)
{
    TestScreen screen(14, 8, 8);
    FillBackBuffer(0);
    // The unknown 'x' draws nothing but still takes up a cell, so the full stop's cell starts at
    // column 6 and its pixel lands on column 6 + 2 = 8, row 1 + 6 = 7.
    DrawDebugText(0, 1, "x.8", 15);  // '8' would reach column 16
    DrawDebugText(0, 2, "8", 15);    // would reach row 9
    DrawDebugText(0, 0, "", 15);
    std::vector<std::string> expected(8, std::string(14, '.'));
    expected[7][8] = '#';  // the full stop: one pixel at row 6, column 2 of its cell
    EXPECT_EQ(picture(screen, 15), expected);
}

TEST(DebugOverlay, DrawsItsLinesAndThePaletteStripAt8Bits)
{
    DebugOverlayState state{};
    // Positions and speeds have 16 fraction bits: 655 is a hundredth of 65536 rounded down, so 655
    // * 37 stands for .37.
    state.x = 123 * 65536;
    state.speedX = -(2 * 65536 + 655 * 37);
    TestScreen screen(640, 480, 8);
    DrawDebugOverlay(state);
    for (u32 i = 0; i < 256; ++i) {
        // Colours are two pixels wide from column 32, so colour 255 takes columns 542 and 543. The
        // two probes cover both columns of a pair and rows 472 and 479.
        EXPECT_EQ(screen.at(32 + 2 * static_cast<i32>(i), 479), i);
        EXPECT_EQ(screen.at(33 + 2 * static_cast<i32>(i), 472), i);
    }
    // "  123    -2.37     0" from (160, 0): the 3 of 123 is the fifth cell.
    EXPECT_EQ(screen.at(160 + 4 * 6 + 1, 0), 15u);
}
