// The GUI framework's formats in forge: the sources of image and animation
// packages, and the dumps of every format, each told by its content
// whatever the file's name.
#include "engine/little_endian.h"
#include "tests/support/testing.h"
#include "tools/forge/build/gui_source.h"
#include "tools/forge/build/text_source.h"
#include "tools/forge/json.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

#include <sstream>

using forge::Bytes;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// The defaults are the answer for a file that no dumper recognises.
struct DumpResult {
    std::string format;
    int code = -1;
    std::string json;
};

DumpResult dump(const std::filesystem::path& path)
{
    std::string head = testing_support::readFile(path).substr(0, 64);
    // The first dumper to accept the file is the only one tried, so two that claim the same
    // content would be told apart only by their order in the table.
    for (const forge::Dumper& dumper : forge::dumpers()) {
        if (!dumper.recognises(path.string(), head))
            continue;
        std::ostringstream out;
        forge::JsonWriter json(out);
        int code = dumper.dump(path.string(), json);
        json.finish();
        return {dumper.format, code, out.str()};
    }
    return {};
}

bool has(const std::string& json, const std::string& text) { return json.find(text) != std::string::npos; }

// Settings hold for the images that follow until they are changed. Iarrow therefore gets format 3,
// the offset and the 10 by 9 frame, while Ipanel is plain, in format 1, with offset and frame back
// at zero. In the rows a dot is a transparent pixel and a letter stands for the colour its key
// line names.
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

// The first animation has one frame with an image and flags and one with "@", which stands for no
// image.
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
    const Bytes& arrow = images[0].data;
    EXPECT_EQ(loadU32(arrow.data() + 12), 2u);  // run-length rows
    // This one-byte field puts the later ones at odd offsets, 29, 37 and 41, so they are read
    // through the load helpers.
    EXPECT_EQ(arrow[24], 3);
    EXPECT_EQ(loadI32(arrow.data() + 37), 2);  // offset y
    // The pixels start at byte 57. A literal run is its count followed by 16-bit pixels, low byte
    // first: red 0xF800 is 00 F8 and blue 0x001F is 1F 00. The byte 0x80 ends a row.
    EXPECT_EQ(loadU32(arrow.data() + 41), 10u);
    // Row 0: a literal of one red pixel, then the end (the trailing
    // transparent pixel needs no code); row 1: two pixels.
    EXPECT_EQ(Bytes(arrow.begin() + 57, arrow.end()), (Bytes{1, 0x00, 0xF8, 0x80, 2, 0x00, 0xF8, 0x1F, 0x00, 0x80}));
    const Bytes& panel = images[1].data;
    // Plain rows are coded 1, where the arrow's run-length rows had 2.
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
    // Layer 2 with two cells of image, x, y and flags. The first points to entry 0 of the image
    // list at 1, -1 with flags 4; the "@" frame becomes 0xFFFF and adds no name to the list.
    one.layers = {{2, {{0, 1, -1, 4}, {0xFFFF, 0, 0, 0}}}};
    // Comparing all the bytes with the writer's output covers fields that are not named here as
    // well.
    EXPECT_EQ(animations[0].data, forge::writeAnim(one));

    // The two names differ only in case and must still count as duplicates.
    writeFile(dir / "twice.txt", "Animation a:Ax End Animation a:AX End");
    writeFile(dir / "noid.txt", "Animation End");
    writeFile(dir / "badimage.txt", "image Ix\nr\nend\n");
    EXPECT_THROW(forge::readAnimationSource(dir / "twice.txt"), forge::SourceError);
    EXPECT_THROW(forge::readAnimationSource(dir / "noid.txt"), forge::SourceError);
    EXPECT_THROW(forge::readImageSource(dir / "badimage.txt"), forge::SourceError);  // no key for r
}

TEST(GuiSources, DumpsReadEveryFormatByItsContent)
{
    TempDir dir;
    writeFile(dir / "anims.txt", kAnimations);
    forge::Picture picture(3, 2, forge::opaque(255, 255, 255));
    // The hole makes the run-length form break its first row into two runs, and gives the plain
    // form an index 0 to show.
    picture.at(1, 0) = 0;
    forge::KimgImage rle = forge::rleKimg(picture, 3);
    // The .bin and .dat names say nothing about the format, so recognition has to rest on the
    // leading bytes.
    forge::saveFile(dir / "plain.bin", forge::writeKimg(forge::plainKimg(picture, 1)));
    forge::saveFile(dir / "old.bin", forge::writeKimgV1(rle));
    forge::AnimRecord anim;
    anim.name = "Aembed";
    anim.layers = {{1, {{0, 0, 0, 0}}}};
    // The embedded image is a complete image record, so the dump has to show its width and pixels
    // inside the animation's own output.
    anim.embedded = {forge::writeKimg(rle)};
    forge::saveFile(dir / "embedded.bin", forge::writeAnim(anim));
    // The old layout is written with a named image instead, and its dump must show a cell size of
    // 10.
    anim.embedded.clear();
    anim.images = {"x:Iy"};
    forge::saveFile(dir / "old-anim.bin", forge::writeAnimV1(anim));
    // The package mixes an image, an animation and a byte that is neither, since the dump labels
    // each entry by kind.
    const Bytes package = forge::writePackage({{"Iwhite", forge::writeKimg(rle)}, {"Aembed", forge::writeAnim(anim)}, {"notes", Bytes{'t'}, 3}});
    forge::saveFile(dir / "pkg.dat", package);
    // The same package packed: the dump must unpack it to list Iwhite, and report the unpacked
    // size too.
    forge::saveFile(dir / "packed.dat", forge::packPackage(package));
    Bytes broken = package;
    // Changed in a copy, after the intact package has been saved and packed.
    storeU32(broken.data() + 8, 99);
    forge::saveFile(dir / "broken.dat", broken);

    // White is 65535 in the 16-bit format and [255, 255, 255, 0] as a palette entry; -1 marks a
    // transparent pixel.
    const struct {
        const char* file;
        const char* format;
        std::vector<const char*> shown;
    } cases[] = {
        {"plain.bin", "gui-image", {"\"flags\": 1", "\"pixelFormat\": 1", "\"palette\": [\n    [0, 0, 0, 0],\n    [255, 255, 255, 0]", "[1, 0, 1]"}},
        {"old.bin", "gui-image", {"\"version\": 256", "\"pixelFormat\": 3", "[65535, -1, 65535]", "[65535, 65535, 65535]"}},
        {"embedded.bin", "gui-animation", {"\"embeddedImages\": true", "\"embedded\": [", "\"width\": 3", "[65535, -1, 65535]"}},
        {"old-anim.bin", "gui-animation", {"\"name\": \"Aembed\"", "\"images\": [\n    \"x:Iy\"", "\"cellSize\": 10"}},
        {"anims.txt", "gui-animation-text", {"\"id\": \"set:Aone\"", "\"id\": \"set:Atwo\"", "\"fps\": 5", "\"flags\": 4"}},
        {"pkg.dat", "gui-package", {"\"packed\": false", "\"name\": \"Aembed\"", "\"kind\": \"image\"", "\"kind\": \"animation\"",
                                    "\"kind\": \"other\"", "\"flags\": 3", "\"offset\": 12"}},
        {"packed.dat", "gui-package", {"\"packed\": true", "\"unpackedSize\": ", "\"name\": \"Iwhite\""}},
    };
    for (const auto& c : cases) {
        DumpResult d = dump(dir / c.file);
        // These checks do not stop the loop, so one failing format does not hide the others.
        EXPECT_EQ(d.format, c.format) << c.file;
        EXPECT_EQ(d.code, 0) << c.file;
        for (const char* text : c.shown)
            EXPECT_TRUE(has(d.json, text)) << c.file << ": " << text << "\n" << d.json.substr(0, 3000);
    }
    // Just a non-zero code is required, which also holds when no dumper takes the file and code
    // keeps its -1.
    EXPECT_NE(dump(dir / "broken.dat").code, 0);
}
