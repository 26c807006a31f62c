/*
 * Draws image frames and fill frames on a small test screen and compares the pixels. The
 * ImageFrame constructor writes one package of pictures and one of animations, whose cells pick
 * pictures by their index in the record's image list. A test chooses an animation and an inset,
 * draws into Screen and reads the result back, with Row as a string of colour letters (a dot is
 * background) or with At as a single pixel value.
 */
#include "framework/frame.h"
#include "framework/tests/gui_fixture.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::kBlue;
using framework_testing::kGreen;
using framework_testing::kRed;
using framework_testing::kWhite;
using framework_testing::pixel565;

forge::Bytes solid(u32 w, u32 h, u32 colour) { return forge::writeKimg(forge::rleKimg(forge::Picture(w, h, colour), 3)); }

// The nine pieces of a 40 x 32 frame: red corners of 8 x 8 (white in layer
// 1), green edges 8 deep in steps of 4, a blue centre of 4 x 4.
forge::AnimCell at(u16 image) { return {image, 0, 0, 0}; }

class ImageFrame : public framework_testing::GuiTest {
protected:
    ImageFrame()
    {
        // Grey with one white pixel in the top left corner, so that each white pixel on the screen
        // marks where a tile starts.
        forge::Picture centre(16, 16, forge::opaque(96, 96, 96));
        centre.at(0, 0) = kWhite;
        WriteProgramFile("frames.res", forge::writePackage({{"Icorner", solid(8, 8, kRed)},
                                                            {"Ilit", solid(8, 8, kWhite)},
                                                            {"Iwide", solid(4, 8, kGreen)},
                                                            {"Itall", solid(8, 4, kGreen)},
                                                            {"Icentre", solid(4, 4, kBlue)},
                                                            {"Ibig", forge::writeKimg(forge::rleKimg(centre, 3))},
                                                            {"Inothing", solid(0, 0, kRed)}}));
        forge::AnimRecord nine;
        nine.name = "Anine";
        // The order matters: the cells below refer to these by index, 0 for the centre up to 4 for
        // the white corner.
        nine.images = {"frames:Icentre", "frames:Icorner", "frames:Iwide", "frames:Itall", "frames:Ilit"};
        // 0 centre, 1 3 6 8 corners, 2 7 top and bottom, 4 5 left and right
        nine.layers = {{0, {at(0), at(1), at(2), at(1), at(3), at(3), at(1), at(2), at(1)}},
                       {1, {at(0), at(4), at(2), at(4), at(3), at(3), at(4), at(2), at(4)}}};
        // Copied from nine so that images 0 to 4 keep their indexes; the two added below become 5
        // and 6.
        forge::AnimRecord holes = nine;
        holes.name = "Aholes";
        holes.images.push_back("frames:Imissing");
        holes.images.push_back("frames:Inothing");
        // Three ways for a piece to be absent: image 5 is not in the package, image 6 exists but
        // is 0 x 0, and 0xFFFF is past the image list. They stand for the top left corner, the top
        // edge and the left edge.
        holes.layers = {{0, {at(0), at(5), at(6), at(1), at(0xFFFF), at(3), at(1), at(2), at(1)}}};
        forge::AnimRecord single;
        single.name = "Asingle";
        single.images = {"frames:Ibig"};
        single.layers = {{0, {at(0)}}};
        forge::AnimRecord zero;
        zero.name = "Azero";
        // A centre of 0 x 0 gives tiling no step to advance by, so drawing must leave it out to
        // come to an end.
        zero.images = {"frames:Inothing"};
        zero.layers = {{0, {at(0)}}};
        WriteProgramFile("frames.a", forge::writePackage({{"Anine", forge::writeAnim(nine)},
                                                          {"Aholes", forge::writeAnim(holes)},
                                                          {"Asingle", forge::writeAnim(single)},
                                                          {"Azero", forge::writeAnim(zero)}}));
    }

    std::string Pieces(i32 y) { return Row(y, 0, 40); }
};

std::string times(int n, char c) { return std::string(static_cast<size_t>(n), c); }

TEST_F(ImageFrame, DrawsCornersEdgesAndTiledCentreOfTheLayer)
{
    KGfxImageFrame frame;
    frame.SetAnimation("frames:Anine");
    frame.SetInset({8, 8});
    ASSERT_NE(frame.GetAnimation(), nullptr);
    struct Case {
        i32 layer;
        char corner;
    };
    // There are only layers 0 and 1, so 5 is drawn as 1 and -2 as 0.
    for (const Case& c : {Case{0, 'r'}, Case{1, 'w'}, Case{5, 'w'}, Case{-2, 'r'}}) {  // a layer past the last draws the last
        frame.Draw(Screen(40, 32), c.layer, 0, 0, 40, 32);
        // Two corners of 8 leave 24 of the 40 columns, which the 4-wide edge piece fills in six
        // steps.
        const std::string edge = times(8, c.corner) + times(24, 'g') + times(8, c.corner);
        EXPECT_EQ(Pieces(0), edge) << c.layer;
        EXPECT_EQ(Pieces(31), edge) << c.layer;
        EXPECT_EQ(Pieces(10), times(8, 'g') + times(24, 'b') + times(8, 'g')) << c.layer;
    }
    KGfxSize border;
    frame.GetBorder(border);
    // The border is separate from the inset of 8 set above: it reads 4 x 4 until SetBorder changes
    // it.
    EXPECT_EQ(border, (KGfxSize{4, 4}));
    frame.SetBorder({6, 2});
    frame.GetBorder(border);
    EXPECT_EQ(border, (KGfxSize{6, 2}));
}

TEST_F(ImageFrame, ASingleFrameTilesOnlyTheCentreUpToTheClip)
{
    KGfxImageFrame frame;
    // No inset is set here, so the frame uses its own of 4, which is where the first tile starts.
    frame.SetAnimation("frames:Asingle");
    KGfxSurface& s = Screen(48, 40);
    s.SetClipRect(0, 0, 40, 30);
    frame.Draw(s, 0, 0, 0, 40, 30);
    // Tiles start at 4 and 20 both ways; the last row and column reach past
    // the inset and stop only at the clip.
    for (i32 x : {4, 20})
        for (i32 y : {4, 20})
            EXPECT_EQ(At(x, y), pixel565(kWhite)) << x << "," << y;
    EXPECT_EQ(At(5, 5), forge::kimgPixel(3, 96, 96, 96));
    // Row 29 is below the inset's end at 26 but inside the tile that runs from 20 to 36; only the
    // clip at 30 stops it.
    EXPECT_EQ(At(30, 29), forge::kimgPixel(3, 96, 96, 96));
    // (47, 39) lies outside both the clip and the frame, so it serves as the sample of untouched
    // background.
    EXPECT_EQ(At(30, 30), s.GetPixel(47, 39));  // the clip's edge: background
    EXPECT_EQ(At(3, 10), At(47, 39));            // the inset stays clear
}

TEST_F(ImageFrame, LeavesOutMissingAndEmptyPieces)
{
    // Checks only that Draw returns for absent pieces, an empty centre and an animation that is
    // not in the package.
    for (const char* id : {"frames:Aholes", "frames:Azero", "frames:Agone"}) {
        KGfxImageFrame frame;
        frame.SetAnimation(id);
        frame.SetInset({8, 8});
        frame.Draw(Screen(40, 32), 0, 0, 0, 40, 32);
    }
    // What is left of the last holed frame: no top-left corner, top or left
    // edge, so the others run from the frame's very edges.
    ASSERT_NE(manager.GetImage("frames:Inothing"), nullptr);
    KGfxImageFrame holes;
    holes.SetAnimation("frames:Aholes");
    holes.SetInset({8, 8});
    holes.Draw(Screen(40, 32), 0, 0, 0, 40, 32);
    // The top right corner is present and red, but with no top edge the right edge starts at row 0
    // and covers it in green.
    EXPECT_EQ(Pieces(0), times(32, '.') + times(8, 'g'));
    // The centre still starts at column 8: the inset places it, not the missing left edge.
    EXPECT_EQ(Pieces(10), times(8, '.') + times(24, 'b') + times(8, 'g'));
    // Both bottom corners are red in this layer too, yet the green edges lie over them.
    EXPECT_EQ(Pieces(30), times(40, 'g'));
}

class FillFrame : public framework_testing::GuiTest {};

TEST_F(FillFrame, FillsInsideItsBorderCutToTheClip)
{
    KGfxFillFrame frame;
    frame.Setup(pixel565(kRed), true, pixel565(kGreen));
    KGfxSize border;
    frame.GetBorder(border);
    EXPECT_EQ(border, (KGfxSize{3, 3}));

    KGfxSurface& s = Screen(12, 12);
    // An arbitrary colour set beforehand, to show that Draw puts the surface's own colour back.
    s.SetColor(0x1234);
    frame.Draw(s, 7, 1, 1, 11, 11);
    EXPECT_EQ(s.m_color, 0x1234u);
    int fill = 0, edge = 0;
    for (i32 y = 0; y < 12; ++y)
        for (i32 x = 0; x < 12; ++x) {
            fill += At(x, y) == pixel565(kRed);
            edge += At(x, y) == pixel565(kGreen);
        }
    // The frame covers 10 x 10 pixels, as 11 is exclusive. The line is one pixel wide although
    // GetBorder reports 3, which leaves 8 * 8 = 64 for the fill and 100 - 64 = 36 for the line.
    EXPECT_EQ(fill, 64);
    EXPECT_EQ(edge, 36);
    EXPECT_EQ(Row(0, 0, 12), "............");
    EXPECT_EQ(Row(1, 0, 12), ".gggggggggg.");
    EXPECT_EQ(Row(5, 0, 12), ".grrrrrrrrg.");

    // Cut to a clip, in a view that starts at (100, 100).
    KGfxSurface& t = Screen(12, 12);
    t.SetViewRect(100, 100, 112, 112);
    // In the view's coordinates, so 103 to 108 are screen columns 3 to 7. The cut gets no edge of
    // its own: row 5 is red right up to it.
    t.SetClipRect(103, 100, 108, 112);
    frame.Draw(t, 0, 101, 101, 111, 111);
    EXPECT_EQ(Row(1, 0, 12), "...ggggg....");
    EXPECT_EQ(Row(5, 0, 12), "...rrrrr....");
    EXPECT_EQ(Row(10, 0, 12), "...ggggg....");

    KGfxFillFrame plain;
    // Without a border the green is not used, and the fill takes the whole rectangle.
    plain.Setup(pixel565(kBlue), false, pixel565(kGreen));
    plain.GetBorder(border);
    EXPECT_EQ(border, (KGfxSize{0, 0}));
    plain.Draw(Screen(12, 12), 0, 1, 1, 11, 11);
    EXPECT_EQ(Row(1, 0, 12), ".bbbbbbbbbb.");
}

}  // namespace
