/*
 * Writes files with forge's own writers, runs the registered dumpers over them and searches the
 * JSON for expected fragments. The local dump() takes the first dumper whose recognises accepts
 * the path and the leading bytes, so a test covers recognition as well as loading. The tests go
 * from intact sample files to damaged ones, then to the GUI formats and the headers of library
 * sounds. Every test works in a temporary directory of its own, and the damaged sample files are
 * loaded in a child process whose output can be searched for the loader's message.
 */
#include "engine/little_endian.h"
#include "tests/support/testing.h"
#include "tools/forge/json.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/am_writer.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/package_writer.h"
#include "tools/forge/writers/sample_files.h"

#include <gtest/gtest.h>

#include <sstream>

using forge::Bytes;

namespace {

// When no dumper recognised the file, code is -1 and both strings are empty.
struct DumpResult {
    int code;
    std::string json;
    std::string format;  // of the dumper that recognised the file
};

// Runs the dumper that recognises the file, as "forge dump" does.
DumpResult dump(const std::filesystem::path& path)
{
    // Recognisers are given at most 64 bytes; a shorter file passes whole.
    std::string head = testing_support::readFile(path).substr(0, 64);
    for (const forge::Dumper& dumper : forge::dumpers()) {
        if (!dumper.recognises(path.string(), head))
            continue;
        std::ostringstream out;
        forge::JsonWriter json(out);
        int code = dumper.dump(path.string(), json);
        // The text is taken without a call to finish(). The failure test below depends on it being
        // empty when a loader refuses the file.
        return {code, out.str(), dumper.format};
    }
    return {-1, "", ""};
}

// A plain search, so fragments must match the writer's line breaks and indentation too.
bool has(const std::string& json, const std::string& text) { return json.find(text) != std::string::npos; }

}  // namespace

TEST(ForgeDump, PrintsEachFormatThroughTheLoaders)
{
    testing_support::TempDir dir;
    forge::writeSampleFiles(dir.path());

    DumpResult level = dump(dir / "Sample.lvl");
    ASSERT_EQ(level.code, 0);
    // Where two keys are joined by a newline and spaces, the fragment ties the value to that very
    // object rather than to another one with the same key. Four backslashes here are two in the
    // JSON and one in the name itself.
    for (const char* text : {"\"format\": \"level\"", "\"title\": \"Sample level\"", "\"tileSet\": \"Sample\"",
                             "\"nextLevel\": \"Next\"", "\"name\": \"Sample\\\\Ding\",\n        \"loaded\": true",
                             "\"sequence\": [1, 2, 3, 3, 3]", "\"base\": \"Sample\\\\Crate\"", "\"kind\": 100",
                             "\"key\": 7,\n          \"type\": 0,\n          \"value\": 70", "\"waterLine\": 16777216",
                             "\"tiles\": [\n        [1, 2, 3, 4, 5]"})
        EXPECT_TRUE(has(level.json, text)) << text << "\n" << level.json.substr(0, 2000);

    DumpResult tiles = dump(dir / "Sample.til");
    ASSERT_EQ(tiles.code, 0);
    for (const char* text : {"\"format\": \"tileSet\"", "\"tileCount\": 6", "\"runs\": [\n        [0, 16]",
                             "\"coverage\": [65535, 65535"})
        EXPECT_TRUE(has(tiles.json, text)) << text;

    DumpResult library = dump(dir / "Sample.res");
    ASSERT_EQ(library.code, 0);
    for (const char* text : {"\"format\": \"library\"", "\"name\": \"Idle\"", "\"origin\": [-8, -24]",
                             "\"sample\": \"Sample\\\\Ding\"", "\"randomSounds\": [1, 2, 0, 0, 0]",
                             "\"name\": \"Splash\""})
        EXPECT_TRUE(has(library.json, text)) << text;

    // The expected blob is the ASCII text box with its closing zero, printed as numbers.
    DumpResult objects = dump(dir / "Sample.bres");
    ASSERT_EQ(objects.code, 0);
    // The AI code comes from the game's own table of AI names.
    for (const char* text : {"\"format\": \"baseObjects\"", "\"name\": \"Crate\"", "\"aiName\": \"AIBox\",\n      \"aiCode\": 24",
                             "\"animation\": \"Sample\\\\Walk\"", "\"blob\": [98, 111, 120, 0]"})
        EXPECT_TRUE(has(objects.json, text)) << text;
    EXPECT_FALSE(has(objects.json, "Ghost"));
}

TEST(ForgeDump, FailuresPrintTheLoadersCodeAndMessage)
{
    testing_support::TempDir dir;
    forge::writeSampleFiles(dir.path());
    Bytes level = forge::writeLevel(forge::sampleLevel());
    // Flipping one bit of the last byte keeps the length and the leading bytes intact, so the
    // level is still recognised and the fault shows only in its loader.
    level.back() ^= 1;
    forge::saveFile(dir / "Broken.lvl", level);
    Bytes library = forge::writeLibrary(forge::sampleLibrary());
    // Cutting the tail leaves the start that recognition needs, so this too gets as far as the
    // loader.
    library.resize(40);
    forge::saveFile(dir / "Broken.res", library);
    forge::saveFile(dir / "Broken.bres", {'B', 'F', 'I', 'L', 0, 0, 3});
    forge::saveFile(dir / "Broken.til", {'T', 'I', 'L', 'E'});
    struct Case {
        const char* file;
        const char* error;
    } cases[] = {
        {"Broken.lvl", "LoadLevel returns -6: Warning! LoadLevel("},
        {"Broken.res", "LoadResourceLibrary returns 1: Resource Broken.res is invalid."},
        {"Broken.bres", "LoadBaseObjects returns 0: Base-object file"},
        {"Broken.til", "LoadTileSet returns -5: Premature end of file"},
    };
    for (const Case& c : cases) {
        // The child's exit code is what the lambda returns, and its output holds what the loader
        // printed.
        auto child = testing_support::runInChild([&] {
            DumpResult result = dump(dir / c.file);
            // The condition covers both tests before the question mark: a dump that succeeded, or
            // that wrote any JSON, exits with 2. An exit code of 1 therefore proves that the
            // loader failed and that nothing was printed as a result.
            return result.code == 0 || !result.json.empty() ? 2 : result.code;
        });
        EXPECT_EQ(child.exitCode, 1) << c.file << child.output;
        EXPECT_TRUE(has(child.output, std::string("forge: ") + c.error)) << c.file << "\n" << child.output;
    }
}

// The GUI framework's formats, each told by its content whatever the file's
// name.
TEST(ForgeDump, ReadsTheGuiFormatsByTheirContent)
{
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "anims.txt", "// two animations\nAnimation set:Aone\n  FPS 5\n  Layer 2\n    Frame 1 -1 \"set:Iarrow\"\n      Flags 4\n  End\nEnd\nAnimation set:Atwo\nEnd\n");
    forge::Picture picture(3, 2, forge::opaque(255, 255, 255));
    // One transparent pixel in a white picture: the first row shows as [65535, -1, 65535] in
    // 16-bit run-length form and as [1, 0, 1] in palette form, where index 0 is the transparent
    // entry.
    picture.at(1, 0) = 0;
    forge::KimgImage rle = forge::rleKimg(picture, 3);
    forge::saveFile(dir / "plain.bin", forge::writeKimg(forge::plainKimg(picture, 1)));
    // The same image in the older layout, which the dump must report as version 256.
    forge::saveFile(dir / "old.bin", forge::writeKimgV1(rle));
    forge::AnimRecord anim;
    anim.name = "Aembed";
    anim.layers = {{1, {{0, 0, 0, 0}}}};
    anim.embedded = {forge::writeKimg(rle)};
    forge::saveFile(dir / "embedded.bin", forge::writeAnim(anim));
    // The record is used again with its embedded image replaced by a name, the other way an
    // animation can refer to its pictures.
    anim.embedded.clear();
    anim.images = {"x:Iy"};
    forge::saveFile(dir / "old-anim.bin", forge::writeAnimV1(anim));
    // One entry of each kind: the single byte t is neither image nor animation, so it must be
    // listed as other, with its flags of 3.
    const Bytes package = forge::writePackage({{"Iwhite", forge::writeKimg(rle)}, {"Aembed", forge::writeAnim(anim)}, {"notes", Bytes{'t'}, 3}});
    forge::saveFile(dir / "pkg.dat", package);
    forge::saveFile(dir / "packed.dat", forge::packPackage(package));
    Bytes broken = package;
    // Overwrites one 32-bit header field and leaves the rest of the package as it was.
    storeU32(broken.data() + 8, 99);
    forge::saveFile(dir / "broken.dat", broken);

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
        // The format is compared as well as the JSON, so a file taken by the wrong dumper is
        // reported as such.
        EXPECT_EQ(d.format, c.format) << c.file;
        EXPECT_EQ(d.code, 0) << c.file;
        for (const char* text : c.shown)
            EXPECT_TRUE(has(d.json, text)) << c.file << ": " << text << "\n" << d.json.substr(0, 3000);
    }
    // Either refusal passes: -1 because no dumper recognises the file, or a dumper's own non-zero
    // code.
    EXPECT_NE(dump(dir / "broken.dat").code, 0);
}

TEST(ForgeDump, LibrarySoundsShowTheHeadersTheirSamplesGot)
{
    testing_support::TempDir dir;
    forge::Library library = forge::sampleLibrary();
    forge::AmSample sample;
    sample.name = "loop";
    // Volume, pan, rate and loop points all differ, so a loader that mixed up two fields would
    // show. The loop from 8 to 40 lies within the 64 samples made below.
    sample.pan = 1000;
    sample.volume = 20000;
    sample.loopStart = 8;
    sample.loopEnd = 40;
    sample.baseRate = 11025;
    sample.data = forge::synthWave(forge::Wave::square, 20, 64, false, 0.5);
    const std::string form = forge::writeSampleAS(sample);
    // Replaces the sample library's own sounds, so Loop is the only one in the file. The library
    // holds each sound as raw bytes, hence the copy from the string.
    library.sounds = {{"Loop", Bytes(form.begin(), form.end())}};
    forge::saveFile(dir / "Sounds.res", forge::writeLibrary(library));
    DumpResult dumped = dump(dir / "Sounds.res");
    ASSERT_EQ(dumped.code, 0);
    // A single fragment across all the lines checks that the values belong to one sound and come
    // in this order.
    EXPECT_TRUE(has(dumped.json, "\"name\": \"Loop\",\n      \"loaded\": true,\n      \"length\": 64,\n"
                                 "      \"baseRate\": 11025,\n      \"loopStart\": 8,\n      \"loopEnd\": 40,\n"
                                 "      \"volume\": 20000,\n      \"pan\": 1000"))
        << dumped.json.substr(dumped.json.find("\"sounds\""));
}
