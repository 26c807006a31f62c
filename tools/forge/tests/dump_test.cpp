#include "tests/support/testing.h"
#include "tools/forge/json.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/am_writer.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/sample_files.h"

#include <gtest/gtest.h>

#include <sstream>

using forge::Bytes;

namespace {

struct DumpResult {
    int code;
    std::string json;
};

// Runs the dumper that recognises the file, as "forge dump" does.
DumpResult dump(const std::filesystem::path& path)
{
    std::string head = testing_support::readFile(path).substr(0, 64);
    for (const forge::Dumper& dumper : forge::dumpers()) {
        if (!dumper.recognises(path.string(), head))
            continue;
        std::ostringstream out;
        forge::JsonWriter json(out);
        int code = dumper.dump(path.string(), json);
        return {code, out.str()};
    }
    return {-1, ""};
}

bool has(const std::string& json, const std::string& text) { return json.find(text) != std::string::npos; }

}  // namespace

TEST(ForgeDump, PrintsEachFormatThroughTheLoaders)
{
    testing_support::TempDir dir;
    forge::writeSampleFiles(dir.path());

    DumpResult level = dump(dir / "Sample.lvl");
    ASSERT_EQ(level.code, 0);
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
    level.back() ^= 1;
    forge::saveFile(dir / "Broken.lvl", level);
    Bytes library = forge::writeLibrary(forge::sampleLibrary());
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
        auto child = testing_support::runInChild([&] {
            DumpResult result = dump(dir / c.file);
            return result.code == 0 || !result.json.empty() ? 2 : result.code;
        });
        EXPECT_EQ(child.exitCode, 1) << c.file << child.output;
        EXPECT_TRUE(has(child.output, std::string("forge: ") + c.error)) << c.file << "\n" << child.output;
    }
}

TEST(ForgeDump, LibrarySoundsShowTheHeadersTheirSamplesGot)
{
    testing_support::TempDir dir;
    forge::Library library = forge::sampleLibrary();
    forge::AmSample sample;
    sample.name = "loop";
    sample.pan = 1000;
    sample.volume = 20000;
    sample.loopStart = 8;
    sample.loopEnd = 40;
    sample.baseRate = 11025;
    sample.data = forge::synthWave(forge::Wave::square, 20, 64, false, 0.5);
    const std::string form = forge::writeSampleAS(sample);
    library.sounds = {{"Loop", Bytes(form.begin(), form.end())}};
    forge::saveFile(dir / "Sounds.res", forge::writeLibrary(library));
    DumpResult dumped = dump(dir / "Sounds.res");
    ASSERT_EQ(dumped.code, 0);
    EXPECT_TRUE(has(dumped.json, "\"name\": \"Loop\",\n      \"loaded\": true,\n      \"length\": 64,\n"
                                 "      \"baseRate\": 11025,\n      \"loopStart\": 8,\n      \"loopEnd\": 40,\n"
                                 "      \"volume\": 20000,\n      \"pan\": 1000"))
        << dumped.json.substr(dumped.json.find("\"sounds\""));
}
