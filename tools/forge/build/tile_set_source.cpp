/*
 * Builds a tile set from its text: palette, tiles with their types, and named animations. Lines
 * take effect in order, so a tile's grid can use only keys given above it and an animation only
 * tiles already read. A tile line is followed by its grid, which readTile consumes before the main
 * loop goes on. The lists of tiles and types grow together, and the name map holds each tile's
 * index into both.
 */
#include "tools/forge/build/tile_set_source.h"

#include "tools/forge/build/text_source.h"

namespace forge {

namespace {

Tile readTile(SourceCursor& cursor, const PixelKeys& keys, bool& solid, bool& open)
{
    std::vector<std::string> rows = cursor.grid();
    // grid() never returns an empty list, so rows[0] exists. The cursor still stands on the tile
    // line, which is the place the error names.
    if ((rows.size() != 8 && rows.size() != 16 && rows.size() != 32) || rows[0].size() != rows.size())
        cursor.fail("a tile grid is 8, 16 or 32 characters square");
    // Smaller grids are enlarged to 32 x 32: 8 rows give a scale of 4, 16 give 2 and 32 give 1.
    int scale = 32 / static_cast<int>(rows.size());
    Tile tile;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            tile.pixels[static_cast<size_t>(y * 32 + x)] = gridPixel(cursor, rows, keys, scale, x, y);
    // The mask is set only when an option asks for one: all bits for solid, none for open. If both
    // are given, solid wins.
    if (solid || open) {
        std::array<u32, 32> mask{};
        mask.fill(solid ? 0xFFFFFFFFu : 0u);
        tile.mask = mask;
    }
    return tile;
}

}  // namespace

TileSetSource readTileSetSource(const std::filesystem::path& path)
{
    TileSetSource set;
    // Index 0 is taken by a blank tile with type 0, so the first named tile gets index 1.
    set.file.tiles.push_back(Tile{});
    set.types.push_back(0);
    PixelKeys keys;
    SourceCursor cursor(readSource(path));
    while (cursor.next()) {
        const std::string& what = cursor.word(0);
        if (readPaletteLine(cursor, set.file.palette.data()) || readPixelKey(cursor, keys))
            continue;
        if (what == "title") {
            set.file.title = cursor.rest(1);
        } else if (what == "tile") {
            std::string name = cursor.word(1);
            if (set.tiles.count(name))
                cursor.fail("a second tile " + name);
            bool solid = false, open = false;
            u8 type = 0;
            for (size_t i = 2; i < cursor.size(); ++i) {
                if (cursor.word(i) == "solid")
                    solid = true;
                else if (cursor.word(i) == "open")
                    open = true;
                else if (cursor.word(i) == "type")
                    type = static_cast<u8>(cursor.integer(++i, 0, 255));
                else
                    cursor.fail("unknown tile option " + cursor.word(i));
            }
            // The count includes the blank tile, hence 4096 here for 4095 named ones.
            if (set.file.tiles.size() >= 4096)
                cursor.fail("a tile set holds at most 4095 tiles");
            // The index is the list's size before the tile is added, so this has to come before
            // the push_back below.
            set.tiles[name] = static_cast<u16>(set.file.tiles.size());
            set.types.push_back(type);
            set.file.tiles.push_back(readTile(cursor, keys, solid, open));
        } else if (what == "animate") {
            LevelAnimatedTile tile;
            std::string name = cursor.word(1);
            size_t i = 2;
            // Options end at the word "frames". Without that word the loop runs to the end of the
            // line, the list stays empty and the size check below fails.
            for (; i < cursor.size() && cursor.word(i) != "frames"; ++i) {
                if (cursor.word(i) == "speed")
                    tile.speed = static_cast<u8>(cursor.integer(++i, 1, 255));
                else if (cursor.word(i) == "hold")
                    tile.hold = static_cast<u16>(cursor.integer(++i, 0, 100));
                else if (cursor.word(i) == "pingpong") {
                    tile.pingPong = 1;
                    tile.pingPongHold = static_cast<u16>(cursor.integer(++i, 0, 100));
                } else
                    cursor.fail("unknown animation option " + cursor.word(i));
            }
            // The first ++i steps over "frames" itself. A tile may be listed more than once.
            for (++i; i < cursor.size(); ++i) {
                auto found = set.tiles.find(cursor.word(i));
                if (found == set.tiles.end())
                    cursor.fail("no tile " + cursor.word(i) + " before this line");
                tile.frames.push_back(found->second);
            }
            if (tile.frames.empty() || tile.frames.size() > 64)
                cursor.fail("an animation has 1 to 64 frames");
            size_t n = tile.frames.size();
            // A pingpong animation counts its frames twice and adds both holds: 4 frames with hold
            // 10 and pingpong 5 make 4 + 10 + 5 + 4 = 23 steps. The separate limits alone would
            // allow 64 + 100 + 100 + 64 = 328.
            if (n + tile.hold + (tile.pingPong ? tile.pingPongHold + n : 0) > 255)
                cursor.fail("an animation runs to at most 255 steps with its holds");
            set.animations.emplace_back(name, tile);
        } else {
            cursor.fail("unknown line " + what);
        }
    }
    return set;
}

}  // namespace forge
