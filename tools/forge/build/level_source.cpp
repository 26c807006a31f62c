/*
 * Builds a LevelSource from a level's text for one difficulty letter. LevelBuilder reads the lines
 * in order and changes the level under construction as it goes; the legend turns map characters
 * into tile words and events, and the tile set turns tile names into numbers. Layers are resolved
 * while they are read, so the tileset and legend lines they rely on have to come before them. When
 * the text is used up, finish() fills the tables that depend on the whole map. Bad input ends the
 * build with an error instead of a partial level.
 */
#include "tools/forge/build/level_source.h"

#include "tools/forge/build/object_source.h"
#include "tools/forge/build/tile_set_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace forge {

namespace {

// What one map character puts into a cell. Tile and event are independent: an entry may have
// either, both or neither.
struct LegendEntry {
    std::string tile;
    bool flip = false;
    std::string event;
    u32 pixelX = 0, pixelY = 0;
    bool lit = false;
    u32 start = 0;  // 29..31: a numbered start
    std::vector<Property> properties;
    std::string only;  // empty: every difficulty
    // Read in place of this entry when "only" leaves the difficulty out; the default makes the
    // cell empty.
    char otherwise = '.';
};

LegendEntry readLegendEntry(const SourceCursor& cursor)
{
    LegendEntry entry;
    // The loop header has no increment because options differ in length: each branch moves i past
    // its own words, and readProperty() does so for a property. When an option is repeated, the
    // later one wins.
    for (size_t i = 1; i < cursor.size();) {
        const std::string& w = cursor.word(i);
        if (readProperty(cursor, i, entry.properties))
            continue;
        if (w == "tile") {
            entry.tile = cursor.word(i + 1);
            i += 2;
        } else if (w == "flip") {
            entry.flip = true;
            ++i;
        } else if (w == "event") {
            entry.event = cursor.word(i + 1);
            // The backslash is required because event() counts objects under the part of the name
            // that follows it.
            if (entry.event.find('\\') == std::string::npos || entry.event.size() > 63)
                cursor.fail("an event is FILE\\OBJECT, at most 63 characters");
            i += 2;
        } else if (w == "at") {
            // 0..31 fits the five bits that event() gives to each coordinate.
            entry.pixelX = static_cast<u32>(cursor.integer(i + 1, 0, 31));
            entry.pixelY = static_cast<u32>(cursor.integer(i + 2, 0, 31));
            i += 3;
        } else if (w == "lit") {
            entry.lit = true;
            ++i;
        } else if (w == "start") {
            entry.start = static_cast<u32>(cursor.integer(i + 1, 29, 31));
            i += 2;
        } else if (w == "only") {
            entry.only = cursor.word(i + 1);
            i += 2;
            // "else" is accepted only directly after the letters of "only"; anywhere else it ends
            // as an unknown option.
            if (i < cursor.size() && cursor.word(i) == "else") {
                if (cursor.word(i + 1).size() != 1)
                    cursor.fail("else names one map character");
                entry.otherwise = cursor.word(i + 1)[0];
                i += 2;
            }
        } else {
            cursor.fail("unknown legend option " + w);
        }
    }
    return entry;
}

std::string levelName(const std::string& name, char difficulty)
{
    // The test ignores the case of the name, so "end2" is kept as it stands, while "castle1" with
    // difficulty 'h' becomes "Hcastle1". Names shorter than three characters take the letter too.
    if (name.size() >= 3 && std::equal(name.begin(), name.begin() + 3, "END", [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == b;
        }))
        return name;
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(difficulty)))) + name;
}

i32 speed(const SourceCursor& cursor, size_t i)
{
    double v = cursor.real(i);
    if (std::fabs(v) > 100)
        cursor.fail("a scroll speed is -100..100");
    // Speeds are stored as 16.16 fixed point: 0.5 becomes 32768 and -1.25 becomes -81920. The
    // limit of 100 keeps the product far inside an i32.
    return static_cast<i32>(std::lround(v * 65536));
}

// Holds the state of one reading. build() moves the finished level out, so a builder is good for
// one call.
class LevelBuilder {
public:
    LevelBuilder(const std::filesystem::path& path, char difficulty) : path_(path), difficulty_(difficulty) {}

    LevelSource build()
    {
        SourceCursor cursor(readSource(path_));
        while (cursor.next())
            line(cursor);
        if (!out_.level.layers[3].present)
            throw SourceError(path_.string() + ": a level needs the playfield, layer 3");
        // A missing tileset line and a tile set without plain tiles both end here.
        if (tiles_.file.tiles.empty())
            throw SourceError(path_.string() + ": a level needs a tileset line");
        finish();
        return std::move(out_);
    }

private:
    void line(SourceCursor& cursor)
    {
        Level& level = out_.level;
        const std::string& what = cursor.word(0);
        if (what == "title") {
            level.title = cursor.rest(1);
        } else if (what == "tileset") {
            level.tileSet = cursor.word(1);
            // The tile set's source is looked up relative to the folder of the level's own source.
            tiles_ = readTileSetSource(path_.parent_path() / cursor.word(2));
            // Animated tiles are numbered straight after the plain ones: with 300 plain tiles,
            // animation 0 is tile 300. Keeping the sum within 4096 leaves bit 0x1000 free for the
            // flip mark in tileWord().
            level.firstAnimatedTile = static_cast<u16>(tiles_.file.tiles.size());
            if (level.firstAnimatedTile + tiles_.animations.size() > 4096)
                cursor.fail("the tile set leaves no room for its animated tiles");
        } else if (what == "music") {
            level.music = cursor.word(1);
        } else if (what == "next" || what == "bonus" || what == "detour") {
            std::string name = levelName(cursor.word(1), difficulty_);
            (what == "next" ? level.nextLevel : what == "bonus" ? level.bonusLevel : level.detourLevel) = name;
        } else if (what == "world") {
            out_.world = cursor.word(1) == "none" ? LevelSource::kNoWorld : static_cast<int>(cursor.integer(1, 0, 11));
        } else if (what == "light") {
            level.startLight = static_cast<u8>(cursor.integer(1, 0, 127));
            level.ambientLight = static_cast<u8>(cursor.integer(2, 0, 127));
        } else if (what == "split") {
            level.splitOrientation = static_cast<u8>(cursor.integer(1, 0, 1));
        } else if (what == "tint") {
            for (size_t c = 0; c < 3; ++c)
                level.tint[c] = static_cast<u8>(cursor.integer(1 + c, 0, 255));
        } else if (what == "message") {
            std::string text = cursor.rest(2);
            if (text.size() > 511)
                cursor.fail("a message is at most 511 characters");
            level.messages[static_cast<size_t>(cursor.integer(1, 0, 15))] = text;
        } else if (what == "sound") {
            // Sounds are numbered from 1 in the text and from 0 in the array, so sound 48 goes to
            // index 47.
            level.sounds[static_cast<size_t>(cursor.integer(1, 1, 48) - 1)] = cursor.word(2);
        } else if (what == "legend") {
            // The block consumes its own lines, and build() goes on after its "end". A character
            // given again replaces its earlier entry for the layers that follow; layers already
            // read keep what they resolved.
            while (true) {
                if (!cursor.next())
                    cursor.fail("the legend has no line \"end\"");
                if (cursor.word(0) == "end")
                    break;
                if (cursor.word(0).size() != 1 || cursor.word(0) == ".")
                    cursor.fail("a legend line starts with one map character other than '.'");
                legend_[cursor.word(0)[0]] = readLegendEntry(cursor);
            }
        } else if (what == "layer") {
            layer(cursor);
        } else {
            cursor.fail("unknown line " + what);
        }
    }

    // The entry that a map character stands for on this difficulty.
    const LegendEntry* entryFor(const SourceCursor& cursor, size_t row, char c)
    {
        // Follows "else" links until an entry applies. If A is "only e else B" and B has no
        // "only", difficulty 'h' reads A as B on the second pass. The bound of eight lookups stops
        // entries that lead back to each other. The returned pointer goes into legend_, which
        // reading a layer does not change.
        for (int depth = 0; depth < 8; ++depth) {
            if (c == '.')
                return nullptr;
            auto found = legend_.find(c);
            if (found == legend_.end())
                cursor.failInGrid(row, std::string("the map character '") + c + "' is not in the legend");
            const LegendEntry& entry = found->second;
            if (entry.only.empty() || entry.only.find(difficulty_) != std::string::npos)
                return &entry;
            c = entry.otherwise;
        }
        cursor.failInGrid(row, "legend entries name each other in a circle");
    }

    // The low 12 bits hold the tile number and 0x1000 the flip, so tile 5 flipped is 0x1005. An
    // entry without a tile gives 0. A plain tile is looked up first and hides an animation of the
    // same name.
    u16 tileWord(const SourceCursor& cursor, size_t row, const LegendEntry& entry)
    {
        if (entry.tile.empty())
            return 0;
        u16 flip = entry.flip ? 0x1000 : 0;
        auto plain = tiles_.tiles.find(entry.tile);
        if (plain != tiles_.tiles.end()) {
            if (flip)
                out_.level.flipCopy[plain->second] = 1;
            return static_cast<u16>(plain->second | flip);
        }
        for (size_t i = 0; i < tiles_.animations.size(); ++i)
            if (tiles_.animations[i].first == entry.tile) {
                // Repeats are harmless here, since finish() looks for the largest index and
                // nothing else.
                used_.push_back(i);
                // What is drawn flipped are the animation's frames, so their tiles are marked and
                // not the animation's own number.
                if (flip)
                    for (u16 frame : tiles_.animations[i].second.frames)
                        out_.level.flipCopy[frame] = 1;
                return static_cast<u16>((out_.level.firstAnimatedTile + i) | flip);
            }
        cursor.failInGrid(row, "the tile set has no tile or animation " + entry.tile);
    }

    void layer(SourceCursor& cursor)
    {
        size_t n = static_cast<size_t>(cursor.integer(1, 0, 7));
        LevelLayer& layer = out_.level.layers[n];
        if (layer.present)
            cursor.fail("a second layer " + std::to_string(n));
        layer.present = true;
        for (size_t i = 2; i < cursor.size(); ++i) {
            if (cursor.word(i) == "speed") {
                layer.speedX = speed(cursor, i + 1);
                layer.speedY = speed(cursor, i + 2);
                // Skips the two speeds together with the loop's own ++i.
                i += 2;
            } else if (cursor.word(i) == "repeat") {
                const std::string& axes = cursor.word(++i);
                if (axes != "x" && axes != "y" && axes != "xy")
                    cursor.fail("repeat x, y or xy");
                // Bit 1 stands for x and bit 2 for y, so "xy" gives 3.
                layer.flags = (axes.find('x') != std::string::npos ? 1u : 0u) | (axes.find('y') != std::string::npos ? 2u : 0u);
            } else {
                cursor.fail("unknown layer option " + cursor.word(i));
            }
        }
        std::vector<std::string> rows = cursor.grid();
        layer.width = static_cast<u32>(rows[0].size());
        layer.height = static_cast<u32>(rows.size());
        if (layer.width > 4096 || layer.height > 4096)
            cursor.fail("a layer is at most 4096 tiles wide and high");
        // New cells start at 0, which is what a '.' cell keeps when the loop below skips it. The
        // indexing there relies on rows as wide as the first.
        layer.tiles.resize(static_cast<size_t>(layer.width) * layer.height);
        for (u32 y = 0; y < layer.height; ++y)
            for (u32 x = 0; x < layer.width; ++x) {
                const LegendEntry* entry = entryFor(cursor, y, rows[y][x]);
                if (!entry)
                    continue;
                layer.tiles[static_cast<size_t>(y) * layer.width + x] = tileWord(cursor, y, *entry);
                if (entry->event.empty())
                    continue;
                // Tested after the difficulty has been resolved: an event character that "only"
                // turns into an empty cell does not fail on another layer.
                if (n != 3)
                    cursor.failInGrid(y, "only the playfield, layer 3, holds events");
                event(*entry, x, y);
            }
    }

    void event(const LegendEntry& entry, u32 x, u32 y)
    {
        Level& level = out_.level;
        // Each FILE\OBJECT name is stored once, numbered by its first appearance in the map, and
        // later events reuse that number.
        auto named = std::find(level.baseNames.begin(), level.baseNames.end(), entry.event);
        if (named == level.baseNames.end())
            named = level.baseNames.insert(named, entry.event);
        LevelEvent event;
        event.x = static_cast<u16>(x);
        event.y = static_cast<u16>(y);
        event.base = static_cast<u16>(named - level.baseNames.begin());
        // Bits 5..9 hold pixelX, bits 10..14 pixelY and the low five bits the start number; lit is
        // bit 4. "at 3 5 lit" gives 96 + 5120 + 4 = 5220. The starts 29..31 already contain the
        // value 4, so lit changes nothing beside them.
        event.value = (entry.pixelX << 5) | (entry.pixelY << 10) | (entry.lit ? 4u : 0u) | entry.start;
        event.properties = entry.properties;
        level.events.push_back(event);
        // Objects of the same name from different files share one count.
        ++out_.objectCounts[entry.event.substr(entry.event.rfind('\\') + 1)];
    }

    void finish()
    {
        Level& level = out_.level;
        // The table is indexed by tile number plus flip bit, hence 2 x 4096 entries. A flipped
        // tile gets the type of the plain one: tile 5 fills entries 5 and 4101.
        level.tileTypes.assign(8192, 0);
        for (size_t t = 0; t < tiles_.types.size(); ++t) {
            level.tileTypes[t] = tiles_.types[t];
            level.tileTypes[t | 0x1000] = tiles_.types[t];
        }
        // Every animation up to the last one the maps use, so that their
        // words stay those of the tile set's order.
        size_t count = used_.empty() ? 0 : *std::max_element(used_.begin(), used_.end()) + 1;
        if (count > 128)
            throw SourceError(path_.string() + ": a level holds at most 128 animated tiles");
        for (size_t i = 0; i < count; ++i)
            level.animatedTiles.push_back(tiles_.animations[i].second);
        // event() narrows the name's index to 16 bits; this check stops a level whose indexes
        // would not fit.
        if (level.baseNames.size() > 65535)
            throw SourceError(path_.string() + ": too many base objects");
    }

    std::filesystem::path path_;
    char difficulty_;
    TileSetSource tiles_;
    std::map<char, LegendEntry> legend_;
    std::vector<size_t> used_;
    // flipCopy needs its full size before the first layer is read, because tileWord() writes into
    // it by tile number.
    LevelSource out_ = [] {
        LevelSource s;
        s.level.flipCopy.assign(4096, 0);
        return s;
    }();
};

}  // namespace

LevelSource readLevelSource(const std::filesystem::path& path, char difficulty)
{
    // The letter must be lower case, because entryFor() compares it with the letters of "only"
    // exactly as written.
    if (difficulty != 'e' && difficulty != 'm' && difficulty != 'h' && difficulty != 'n')
        throw SourceError("the difficulty is e, m, h or n");
    return LevelBuilder(path, difficulty).build();
}

}  // namespace forge
