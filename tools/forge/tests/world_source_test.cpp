// The text sources of the sample world: what each reader makes of them, the
// errors it names by file and line, and a small world read back through the
// engine's loaders.
#include "gamedata/data_store.h"
#include "tests/support/testing.h"
#include "tools/forge/build/level_source.h"
#include "tools/forge/build/library_source.h"
#include "tools/forge/build/object_source.h"
#include "tools/forge/build/text_source.h"
#include "tools/forge/build/tile_set_source.h"
#include "tools/forge/json.h"
#include "tools/forge/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Grids of 8 and 16 characters both fill a tile of 32 by 32 pixels, so a character covers 4 or 2
// pixels each way. Between blocks a line starting with # is a comment, but inside a tile it is a
// row of pixels.
const char* kTiles = R"(title Test tiles
colour 1 10 20 30
ramp 16 16 200 100 0
key # 16
key s 17 18
tile block solid
########
########
########
########
########
########
########
########
end
# a slope, drawn in 16 rows
tile slope
...............#
..............##
.............###
............####
...........#####
..........######
.........#######
........########
.......#########
......##########
.....###########
....############
...#############
..##############
.#ssssssssssssss
################
end
tile air open type 1
s.......
........
........
........
........
........
........
........
end
animate flicker speed 5 hold 1 frames block air
)";

// The frame points follow from these numbers: the box starts at 1, 0 and is 2 wide and 4 high, so
// its far corner is 3, 4. Points are stored negated, which makes that corner -3, -4 and the origin
// -2, -4.
const char* kLibrary = R"(key x 5
scale 2
origin 2 4
box 1 0 2 4
image dot
x.
xx
end
sound Beep square 20 64 0.5
animation Blink speed 7 loop pingpong
frame dot sound Beep once
frame dot shift 1 -2
frames dot
end
)";

// A property line gives the type, the property's number and its value. The level names these
// objects with the source's file name in front, as in Objects\Gem.
const char* kObjects = R"(object Start kind 200
  anim 1 Chars\Blink
end
object Gem kind 100 ai AIFloating
  int 112 -5
  float 217 2.5
  text 237 two words
  anim 1 Chars\Blink
end
object Water kind 14
end
)";

// The letter h has two meanings in the line for g: "only mh" lists difficulties, while "else h"
// names the legend character to use on the others. Easy therefore goes from g to h, which is for
// hard alone, and places nothing.
const char* kLevel = R"(title Test level
tileset Test tiles.txt
next Second
bonus end_of_all
world 1
light 30 40
message 3 Hello there
sound 2 Chars\Beep
legend
  = tile block
  \ tile slope flip
  f tile flicker
  S event Objects\Start
  g event Objects\Gem at 16 24 lit int 222 3 word 194 left word 195 right only mh else h
  h event Objects\Gem only h
  w event Objects\Water
  7 event Objects\Start start 30
  s tile air
end
layer 3
S.g7..
f\..w.
======
end
layer 6 speed 0.5 0.25 repeat x
ss
end
)";

// The dumper's exit code and the JSON it wrote; the code is -1 when no dumper recognised the file.
struct Dumped {
    int code;
    std::string json;
};

// Picks the dumper as the tone test does: the first one to recognise the path and the opening 64
// bytes gets the file.
Dumped dump(const std::filesystem::path& path)
{
    std::string head = testing_support::readFile(path).substr(0, 64);
    for (const forge::Dumper& dumper : forge::dumpers())
        if (dumper.recognises(path.string(), head)) {
            std::ostringstream out;
            forge::JsonWriter json(out);
            int code = dumper.dump(path.string(), json);
            return {code, out.str()};
        }
    return {-1, ""};
}

// Hands back the message of a SourceError so that a test can search it. An exception of another
// type passes through and fails the test.
std::string sourceError(const std::function<void()>& read)
{
    try {
        read();
    } catch (const forge::SourceError& error) {
        return error.what();
    }
    return "";
}

// GoogleTest makes a new fixture for each test, so the sources are written afresh and a test may
// add files beside them.
class WorldSource : public ::testing::Test {
protected:
    // The file names matter: the level reads tiles.txt by name, and Chars and Objects are the
    // first halves of names such as Chars\Beep and Objects\Start.
    void SetUp() override
    {
        writeFile(dir / "tiles.txt", kTiles);
        writeFile(dir / "Chars.txt", kLibrary);
        writeFile(dir / "Objects.txt", kObjects);
        writeFile(dir / "level.txt", kLevel);
    }
    TempDir dir;
};

}  // namespace

TEST_F(WorldSource, TileSetsScaleTheirGridsAndKeepTheirCollisionChoices)
{
    forge::TileSetSource set = forge::readTileSetSource(dir / "tiles.txt");
    ASSERT_EQ(set.file.tiles.size(), 4u);  // the empty tile 0, then three
    EXPECT_EQ(set.tiles.at("block"), 1);
    EXPECT_EQ(set.tiles.at("air"), 3);
    // Indexed by tile number: "air" alone asks for type 1, and the empty tile 0 counts too.
    EXPECT_EQ(set.types, (std::vector<u8>{0, 0, 0, 1}));
    EXPECT_EQ(set.file.title, "Test tiles");
    // The palette has four bytes a colour, so byte 4 is the red of colour 1. Colour 26 below is
    // step 10 of the 15 between the ramp's ends, 16 and 31.
    EXPECT_EQ(set.file.palette[4], 10);
    EXPECT_EQ(set.file.palette[4 * 26], 200);  // the ramp's colour two thirds up

    const forge::Tile& slope = set.file.tiles[2];
    EXPECT_EQ(slope.pixels[31], 16);       // top row: only the last two pixels
    EXPECT_EQ(slope.pixels[29], 0);
    EXPECT_FALSE(slope.mask.has_value());  // collides where drawn
    // Pixel row 28 is grid row 14, two pixels to a character: x 0 and 1 are empty, 2 and 3 are the
    // # in colour 16, and the rest mix the two colours of s. Both must be allowed, and 18 must
    // turn up at least once.
    int speckled = 0;
    for (int x = 0; x < 32; ++x) {
        u8 p = slope.pixels[28 * 32 + x];
        EXPECT_TRUE(x < 2 ? p == 0 : x < 4 ? p == 16 : p == 17 || p == 18) << x;
        speckled += p == 18;
    }
    EXPECT_GT(speckled, 0);
    // A mask holds one 32-bit word per pixel row. "solid" sets all the bits and "open" clears
    // them, although the open tile has a drawn corner.
    EXPECT_EQ(set.file.tiles[1].mask->at(5), 0xFFFFFFFFu);
    EXPECT_EQ(set.file.tiles[3].mask->at(0), 0u);
    u8 corner = set.file.tiles[3].pixels[3 * 32 + 3];  // one character, four pixels square
    EXPECT_TRUE(corner == 17 || corner == 18);
    EXPECT_EQ(set.file.tiles[3].pixels[3 * 32 + 4], 0);

    ASSERT_EQ(set.animations.size(), 1u);
    EXPECT_EQ(set.animations[0].first, "flicker");
    // The names block and air are resolved to their tile numbers.
    EXPECT_EQ(set.animations[0].second.frames, (std::vector<u16>{1, 3}));
    EXPECT_EQ(set.animations[0].second.hold, 1);
    EXPECT_EQ(set.animations[0].second.speed, 5);
}

TEST_F(WorldSource, LibrariesKeepNegatedPointsSoundsAndLoopModes)
{
    forge::Library library = forge::readLibrarySource(dir / "Chars.txt");
    ASSERT_EQ(library.images.size(), 1u);
    EXPECT_EQ(library.images[0].width, 4);
    // With a scale of 2, the picture of 2 by 2 characters becomes 4 by 4 pixels, and the dot
    // becomes colour 0.
    EXPECT_EQ(library.images[0].pixels, (forge::Bytes{5, 5, 0, 0, 5, 5, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5}));
    ASSERT_EQ(library.animations.size(), 1u);
    const forge::LibraryAnimation& blink = library.animations[0];
    EXPECT_EQ(blink.speed, 7);
    // The value 2 is what "loop pingpong" is stored as.
    EXPECT_EQ(blink.loopMode, 2);
    ASSERT_EQ(blink.frames.size(), 3u);
    // Box corners, origin, hand (the box's top left) and box top left.
    EXPECT_EQ(blink.frames[0].points, (std::array<i16, 8>{-3, -4, -2, -4, -1, 0, -1, 0}));
    // A sample is an index into the library's sounds, with -1 for a frame that has none; "once"
    // gives the flag 2.
    EXPECT_EQ(blink.frames[0].sample, 0);
    EXPECT_EQ(blink.frames[0].soundFlags, 2u);
    // The shift is added to the negated origin: -2 + 1 is -1 and -4 - 2 is -6.
    EXPECT_EQ(blink.frames[1].points[2], -1);
    EXPECT_EQ(blink.frames[1].points[3], -6);
    EXPECT_EQ(blink.frames[1].sample, -1);
    ASSERT_EQ(library.sounds.size(), 1u);
    EXPECT_EQ(library.sounds[0].name, "Beep");
}

// The frames of a "ground" animation put their foot point, the box's
// bottom corner, the "foot" setting's pixels lower; the others keep it at
// the box, and nothing else of the frame moves.
TEST_F(WorldSource, GroundAnimationsPutTheFootBelowTheBox)
{
    // The foot setting comes before both animations, so Blink would show it if it reached
    // animations without "ground".
    writeFile(dir / "Feet.txt", "foot 10\n" + std::string(kLibrary) +
                                    "animation Walk ground\nframe dot shift 1 -2\nframes dot\nend\n");
    forge::Library library = forge::readLibrarySource(dir / "Feet.txt");
    ASSERT_EQ(library.animations.size(), 2u);
    const forge::LibraryAnimation &blink = library.animations[0], &walk = library.animations[1];
    ASSERT_EQ(walk.frames.size(), 2u);
    for (const forge::LibraryFrame& frame : blink.frames)
        EXPECT_EQ(frame.points[1], -4);
    // The foot is the box's bottom, 4, plus 10, negated to -14. The shift moves the origin in this
    // frame and leaves the box corner's x at -3.
    EXPECT_EQ(walk.frames[0].points, (std::array<i16, 8>{-3, -14, -1, -6, -1, 0, -1, 0}));
    EXPECT_EQ(walk.frames[1].points, (std::array<i16, 8>{-3, -14, -2, -4, -1, 0, -1, 0}));
}

TEST_F(WorldSource, LevelsFollowTheirLegendOnEachDifficulty)
{
    // One source is read twice; the letter chooses which legend options apply and which prefix the
    // next level's name gets.
    forge::LevelSource easy = forge::readLevelSource(dir / "level.txt", 'e');
    forge::LevelSource hard = forge::readLevelSource(dir / "level.txt", 'h');
    const forge::Level& level = hard.level;
    EXPECT_EQ(level.nextLevel, "HSecond");
    // Unlike the next level, the bonus level keeps its name without a difficulty letter.
    EXPECT_EQ(level.bonusLevel, "end_of_all");
    EXPECT_EQ(easy.level.nextLevel, "ESecond");
    // Messages sit at their own number, but sounds are numbered from 1 in the source and from 0
    // here, so sound 2 is at index 1.
    EXPECT_EQ(level.messages[3], "Hello there");
    EXPECT_EQ(level.sounds[1], "Chars\\Beep");
    EXPECT_EQ(level.startLight, 30);
    EXPECT_EQ(hard.world, 1);

    const forge::LevelLayer& play = level.layers[3];
    ASSERT_TRUE(play.present);
    EXPECT_EQ(play.width, 6u);
    EXPECT_EQ(play.height, 3u);
    // The tile set has tiles 0 to 3, so animated tiles are numbered from 4.
    EXPECT_EQ(level.firstAnimatedTile, 4);
    // The map is stored row by row with 6 tiles to a row, so index 6 is the first tile of the
    // second row and index 7 the one beside it.
    EXPECT_EQ(play.tiles[6], 4);             // the animated tile's word
    EXPECT_EQ(play.tiles[7], 2 | 0x1000);    // the mirrored slope
    // Tile 2, the slope, is marked as needing a mirrored copy. Types are also entered under the
    // mirrored number, with 0x1000 added, so a lookup by the map's word finds them.
    EXPECT_EQ(level.flipCopy[2], 1);
    EXPECT_EQ(level.tileTypes[3], 1);
    EXPECT_EQ(level.tileTypes[3 | 0x1000], 1);
    ASSERT_EQ(level.animatedTiles.size(), 1u);
    // Speeds are 16.16 fixed point: 0.5 * 65536 is 0x8000.
    EXPECT_EQ(level.layers[6].speedX, 0x8000);
    EXPECT_EQ(level.layers[6].flags, 1u);

    // Hard reads 'g' as itself, easy as 'h', which is only for hard: empty.
    ASSERT_EQ(level.events.size(), 4u);
    // Events follow the map in reading order, S, g, 7 and w, so index 1 is the gem and index 2 the
    // object with start 30.
    const forge::LevelEvent& gem = level.events[1];
    EXPECT_EQ(gem.x, 2);
    // The offset "at 16 24" is packed with x from bit 5 and y from bit 10, and "lit" adds 4: 512 +
    // 24576 + 4 = 25092.
    EXPECT_EQ(gem.value, (16u << 5) | (24u << 10) | 4u);
    EXPECT_EQ(level.baseNames[gem.base], "Objects\\Gem");
    ASSERT_EQ(gem.properties.size(), 3u);
    EXPECT_EQ(gem.properties[0].key, 222);
    // Words are texts that other options may follow.
    EXPECT_EQ(gem.properties[1].key, 194);
    EXPECT_EQ(gem.properties[1].blob, (forge::Bytes{'l', 'e', 'f', 't', 0}));
    EXPECT_EQ(gem.properties[2].key, 195);
    EXPECT_EQ(gem.properties[2].blob, (forge::Bytes{'r', 'i', 'g', 'h', 't', 0}));
    EXPECT_EQ(level.events[2].value, 30u);
    EXPECT_EQ(easy.level.events.size(), 3u);
    // Counts go by the object's name without its library, and take in just what the chosen
    // difficulty placed.
    EXPECT_EQ(hard.objectCounts["Gem"], 1);
    EXPECT_EQ(easy.objectCounts["Gem"], 0);
}

TEST_F(WorldSource, ErrorsNameTheFileAndLine)
{
    // The file name decides which reader gets the text, and the error is a part of the message
    // that must appear.
    struct Case {
        const char* file;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"tiles.txt", "tile a\n....\nend\n", "tiles.txt:1: a tile grid is 8, 16 or 32"},
        {"tiles.txt", "key # 3\ntile a\n#.\n#\nend\n", "tiles.txt:4: grid rows differ"},
        {"tiles.txt", "tile a\nzzzzzzzz\nzzzzzzzz\nzzzzzzzz\nzzzzzzzz\nzzzzzzzz\nzzzzzzzz\nzzzzzzzz\nzzzzzzzz\nend\n",
         "no key for the character 'z'"},
        {"tiles.txt", "tile a open\n", "tiles.txt:1: the grid has no line \"end\""},
        {"tiles.txt", "animate x speed 4 frames nothing\n", "no tile nothing"},
        {"tiles.txt", "ramp 250 16 1 2 3\n", "16 is outside 2..6"},
        {"Chars.txt", "animation A\nframe ghost\nend\n", "Chars.txt:2: no image ghost"},
        {"Chars.txt", "image a\nx\nend\n", "no key for the character 'x'"},
        {"Chars.txt", "sound S hum 20 100\n", "unknown wave hum"},
        {"Chars.txt", "sound S\n  tone hum 440 0 100\nend\n", "Chars.txt:2: unknown wave hum"},
        {"Chars.txt", "sound S\n  tone sine 5 0 100\nend\n", "a pitch is 10 to 22050 Hz"},
        {"Chars.txt", "sound S\n  tone sine 440:x 0 100\nend\n", "a pitch is 10 to 22050 Hz"},
        {"Chars.txt", "sound S\n  tone sine 440 0 100 2\nend\n", "a tone's level is 0..1"},
        {"Chars.txt", "sound S\n  tone sine 440 0 0\nend\n", "0 is outside 1..10000"},
        {"Chars.txt", "sound S\n  tone sine 440 0 100\n", "Chars.txt:1: the sound S needs its end"},
        {"Chars.txt", "sound S\nend\n", "a sound needs a tone"},
        {"Chars.txt", "image a\n.\nend\nanimation A\nframe a sound Missing\nend\n", "names no sound Missing"},
        {"Objects.txt", "object A kind 3\n  anim 1 NoBackslash\nend\n", "Objects.txt:2: an animation is LIBRARY\\ANIMATION"},
        {"Objects.txt", "object A kind 3\n  int 5 1\n  int 5 2\nend\n", "property 5 is given twice"},
        {"level.txt", "tileset T tiles.txt\nlegend\n  = tile nowhere\nend\nlayer 3\n=\nend\n", "level.txt:6: the tile set has no tile or animation nowhere"},
        {"level.txt", "tileset T tiles.txt\nlayer 3\nq\nend\n", "the map character 'q' is not in the legend"},
        {"level.txt", "tileset T tiles.txt\nlegend\n  e event A\\B\nend\nlayer 3\n.\nend\nlayer 2\ne\nend\n", "level.txt:9: only the playfield"},
        {"level.txt", "tileset T tiles.txt\nlayer 2\n.\nend\n", "a level needs the playfield"},
        {"level.txt", "include nothing.txt\n", "cannot read"},
    };
    // Each case has its own directory, so a file written for one cannot change the outcome of the
    // next.
    for (const Case& c : cases) {
        TempDir own;
        // Level cases need a good tile set beside them, or reading it would fail before their own
        // mistake is reached. The comparison goes through std::string because two char pointers
        // would compare by address.
        writeFile(own / "tiles.txt", c.file == std::string("tiles.txt") ? c.text : kTiles);
        writeFile(own / c.file, c.text);
        std::string error = sourceError([&] {
            std::string f = c.file;
            if (f == "tiles.txt")
                forge::readTileSetSource(own / f);
            else if (f == "Chars.txt")
                forge::readLibrarySource(own / f);
            else if (f == "Objects.txt")
                forge::readObjectSource(own / f);
            else
                forge::readLevelSource(own / f, 'e');
        });
        // On failure both the source and the message it gave are printed, since the loop itself
        // does not tell which case ran.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n gave: " << error;
    }
}

TEST_F(WorldSource, BuiltFilesLoadThroughTheEnginesLoaders)
{
    // Runs the builder registered under the name; -1 for an unknown name fails the checks on the
    // exit code.
    auto build = [](const std::string& name, std::vector<std::string> args) {
        for (const forge::Builder& b : forge::builders())
            if (b.name == name)
                return b.run(args);
        return -1;
    };
    // These files are built before the level is dumped, in its directory and under the names it
    // uses: the dump must report the sound Chars\Beep as loaded, and that sound lives in
    // Chars.res.
    ASSERT_EQ(build("tileset", {(dir / "tiles.txt").string(), (dir / "Test.til").string()}), 0);
    ASSERT_EQ(build("library", {(dir / "Chars.txt").string(), (dir / "Chars.res").string()}), 0);
    ASSERT_EQ(build("objects", {(dir / "Objects.txt").string(), (dir / "Objects.bres").string()}), 0);
    ASSERT_EQ(build("level", {(dir / "level.txt").string(), "m", (dir / "MTest.lvl").string()}), 0);
    ASSERT_EQ(build("levdata", {(dir / "levdata.ini").string(), (dir / "level.txt").string()}), 0);
    // The letter x is no difficulty, and the builder answers with exit code 1 instead of letting
    // an exception out.
    EXPECT_EQ(build("level", {(dir / "level.txt").string(), "x", (dir / "XTest.lvl").string()}), 1);

    Dumped level = dump(dir / "MTest.lvl");
    ASSERT_EQ(level.code, 0);
    // The sequence 1, 3, 3 is the flicker's two frames with the last held one step longer. The
    // water line is 32 * 65536, the top of the second map row in 16.16 fixed point, which is the
    // row where w stands.
    for (const char* text : {"\"nextLevel\": \"MSecond\"", "\"base\": \"Objects\\\\Gem\"", "\"base\": \"Objects\\\\Start\"",
                             "\"name\": \"Chars\\\\Beep\",\n        \"loaded\": true", "\"flipCopies\": [2]",
                             "\"sequence\": [1, 3, 3]", "\"waterLine\": 2097152"})
        EXPECT_NE(level.json.find(text), std::string::npos) << text << "\n" << level.json.substr(0, 3000);
    EXPECT_EQ(level.json.find("\"base\": null"), std::string::npos);

    Dumped tiles = dump(dir / "Test.til");
    ASSERT_EQ(tiles.code, 0);
    EXPECT_NE(tiles.json.find("\"tileCount\": 4"), std::string::npos);
    Dumped objects = dump(dir / "Objects.bres");
    ASSERT_EQ(objects.code, 0);
    EXPECT_NE(objects.json.find("\"animation\": \"Chars\\\\Blink\""), std::string::npos);
    Dumped counts = dump(dir / "levdata.ini");
    ASSERT_EQ(counts.code, 0) << counts.json;
    // A section's name is the difficulty letter, "level" and the world's number.
    EXPECT_NE(counts.json.find("mlevel1"), std::string::npos) << counts.json;
}

namespace {

// The defaulted comparison lets EXPECT_EQ compare all three counts at once.
struct Counts {
    int posters, oskars, filmCans;
    bool operator==(const Counts&) const = default;
};

// GoogleTest prints a failed value with this operator and would otherwise show raw bytes. It must
// be in the namespace of Counts to be found.
std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.posters << " posters, " << c.oskars << " oskars, " << c.filmCans << " film cans";
}

}  // namespace

// levdata.ini: each world's posters, oskars and film cans, on e, m and h from
// the levels built for them and in network play from the network levels, with
// a section of zeros for every other world.
TEST_F(WorldSource, LevdataCountsEachWorldOnEveryDifficultyAndTheNetworkLevelsInNetworkPlayAlone)
{
    auto build = [](std::vector<std::string> args) {
        for (const forge::Builder& b : forge::builders())
            if (b.name == "levdata")
                return b.run(args);
        return -1;
    };
    // The text stops inside layer 3, so each level below adds its own map rows and the closing
    // end. The cake is a pickup that must not be counted, and the oskar is left out on easy and in
    // network play.
    const std::string legend = "tileset Test tiles.txt\nlegend\n  = tile block\n  f event Pickups\\FILMCAN\n"
                               "  o event Pickups\\OSCAR only mh\n  p event Pickups\\LUMMOpstr_B\n"
                               "  c event Pickups\\CAKE\nend\nlayer 3\n";
    writeFile(dir / "one.txt", "world 2\n" + legend + "f.o.p\nfc...\n=====\nend\n");
    writeFile(dir / "two.txt", "world 2\n" + legend + "ff\n==\nend\n");
    writeFile(dir / "net.txt", "world 3\n" + legend + "fop\n===\nend\n");
    writeFile(dir / "worldless.txt", "world none\n" + legend + "fff\n===\nend\n");

    // Builds levdata.ini from the given arguments, parses it with the engine's DataStore and
    // returns the counts by section name. Each call writes the same file again.
    auto read = [&](const std::vector<std::string>& sources) {
        std::vector<std::string> args = {(dir / "levdata.ini").string()};
        args.insert(args.end(), sources.begin(), sources.end());
        // An ASSERT cannot be used here, since it returns without a value and this lambda returns
        // the map.
        EXPECT_EQ(build(args), 0);
        DataStore store(dir.path().string(), "levdata.ini");
        store.ParseText(testing_support::readFile(dir / "levdata.ini"));
        std::map<std::string, Counts> sections;
        for (const DataSection& section : store.Sections()) {
            // A missing key reads as -1, which keeps it apart from a count of 0.
            auto count = [&](const char* key) { return store.Get(section.name, key, DataValue::FromInt(-1)).AsInt(); };
            sections[section.name] = {count("Posters"), count("Oskars"), count("FilmCans")};
        }
        return sections;
    };
    const std::string one = (dir / "one.txt").string(), two = (dir / "two.txt").string(),
                      net = (dir / "net.txt").string();
    // A level in no world is counted in none.
    std::map<std::string, Counts> sections = read({one, two, "--network", net, (dir / "worldless.txt").string()});
    // Four letters, e, m, h and n, times twelve worlds.
    EXPECT_EQ(sections.size(), 4u * 12);
    for (const auto& [name, counts] : sections) {
        SCOPED_TRACE(name);
        // World 2 adds up two levels: one.txt has 2 film cans and two.txt 2 more, giving 4, with
        // one poster and one oskar from one.txt. World 3 is filled in network play alone.
        const std::map<std::string, Counts> filled = {
            {"elevel2", {1, 0, 4}}, {"mlevel2", {1, 1, 4}}, {"hlevel2", {1, 1, 4}}, {"nlevel3", {1, 0, 1}}};
        const auto want = filled.find(name);
        EXPECT_EQ(counts, (want == filled.end() ? Counts{0, 0, 0} : want->second));
    }
    // Without network levels the network play's worlds are all empty.
    sections = read({one});
    EXPECT_EQ(sections.size(), 4u * 12);
    // The 2 film cans are those of one.txt alone, so nothing of the previous build is left in the
    // file.
    EXPECT_EQ(sections["hlevel2"], (Counts{1, 1, 2}));
    EXPECT_EQ(sections["nlevel2"], (Counts{0, 0, 0}));

    // Exit code 2 is for a wrong command line, here no levels at all or --network given twice;
    // code 1 below is for a source that cannot be used.
    EXPECT_EQ(build({(dir / "levdata.ini").string()}), 2);
    EXPECT_EQ(build({(dir / "levdata.ini").string(), one, "--network", net, "--network", two}), 2);
    // This network level has no world line, which is an error, whereas "world none" above is
    // accepted.
    writeFile(dir / "nowhere.txt", legend + "f\n=\nend\n");
    EXPECT_EQ(build({(dir / "levdata.ini").string(), one, "--network", (dir / "nowhere.txt").string()}), 1);
}
