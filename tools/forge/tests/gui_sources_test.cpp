// The sources of the GUI framework's image and animation packages.
#include "engine/little_endian.h"
#include "tests/support/testing.h"
#include "tools/forge/build/gui_source.h"
#include "tools/forge/build/text_source.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

using forge::Bytes;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A setting stands until a later line changes it, so the panel sets coding, format, offset and
// frame anew. Its frame of 0 0 means the picture's own size, 6 by 5, while the arrow's frame of 10
// by 9 is larger than its 2 by 2 pixels.
const char* kImages = R"(colour 1 255 0 0
colour 2 0 0 255
key r 1
key b 2
format 3
offset 1 2
frame 10 9
image Iarrow
r.
rb
end
coding plain
format 1
offset 0 0
frame 0 0
panel Ipanel 6 5 0 128 0
)";

const char* kAnimations = R"(// two animations
Animation set:Aone
  FPS 5
  Layer 2
    Frame 1 -1 "set:Iarrow"
      Flags 4
    Frame 0 0 "@"
  End
End
Animation set:Atwo
  Layer 0
    Frame 0 0 "set:Ipanel"
  End
End
)";

}  // namespace

TEST(GuiSources, ImageAndAnimationSourcesBecomeRecords)
{
    TempDir dir;
    writeFile(dir / "images.txt", kImages);
    writeFile(dir / "anims.txt", kAnimations);
    const std::vector<forge::PackageEntry> images = forge::readImageSource(dir / "images.txt");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].name, "Iarrow");
    // Numbers in the record are little-endian and the rows begin at byte 57. A pixel here is two
    // bytes, low byte first: red is 0xF800, stored as 00 F8, and blue is 0x001F, stored as 1F 00.
    const Bytes& arrow = images[0].data;
    EXPECT_EQ(loadU32(arrow.data() + 12), 2u);  // run-length rows
    EXPECT_EQ(arrow[24], 3);
    EXPECT_EQ(loadI32(arrow.data() + 37), 2);  // offset y
    EXPECT_EQ(loadU32(arrow.data() + 41), 10u);
    // Row 0: a literal of one red pixel, then the end (the trailing
    // transparent pixel needs no code); row 1: two pixels.
    EXPECT_EQ(Bytes(arrow.begin() + 57, arrow.end()), (Bytes{1, 0x00, 0xF8, 0x80, 2, 0x00, 0xF8, 0x1F, 0x00, 0x80}));
    const Bytes& panel = images[1].data;
    EXPECT_EQ(loadU32(panel.data() + 12), 1u);
    EXPECT_EQ(panel[24], 1);
    EXPECT_EQ(loadU32(panel.data() + 29), 4u);  // palette: 0 for transparency, then the three shades
    EXPECT_EQ(loadU32(panel.data() + 41), 6u);  // frame back to the picture's

    const std::vector<forge::PackageEntry> animations = forge::readAnimationSource(dir / "anims.txt");
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0].name, "Aone");
    forge::AnimRecord one;
    one.name = "Aone";
    one.fps = 5;
    one.images = {"set:Iarrow"};
    // The first frame shows image 0 of the list at x 1, y -1 with flags 4. The name @ stands for
    // no image: it becomes index 0xFFFF and adds nothing to the list.
    one.layers = {{2, {{0, 1, -1, 4}, {0xFFFF, 0, 0, 0}}}};
    EXPECT_EQ(animations[0].data, forge::writeAnim(one));

    // Ax and AX differ in case alone and still clash as names.
    writeFile(dir / "twice.txt", "Animation a:Ax End Animation a:AX End");
    writeFile(dir / "noid.txt", "Animation End");
    writeFile(dir / "badimage.txt", "image Ix\nr\nend\n");
    EXPECT_THROW(forge::readAnimationSource(dir / "twice.txt"), forge::SourceError);
    EXPECT_THROW(forge::readAnimationSource(dir / "noid.txt"), forge::SourceError);
    EXPECT_THROW(forge::readImageSource(dir / "badimage.txt"), forge::SourceError);  // no key for r
}
