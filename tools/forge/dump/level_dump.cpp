// forge dump of a level file: what LoadLevel's reader leaves in the level's
// tables, with the base objects and sounds that it loaded.
#include "engine/animated_tiles.h"
#include "engine/base_object.h"
#include "engine/display.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/name_table.h"
#include "platform/file.h"
#include "tools/forge/dump/dump_support.h"
#include "tools/forge/registry.h"

#include <cstring>

namespace forge {

namespace {

// Reads LevelInfoBlock, SplitOrientation and LevelSounds, which are globals, so dumpLevel calls
// this only after ReadLevelFile has returned 0.
void writeInfo(JsonWriter& json)
{
    const LevelInfo& info = LevelInfoBlock;
    json.key("info").beginObject();
    json.field("startLight", static_cast<unsigned>(info.startLight()));
    json.field("ambientLight", static_cast<unsigned>(info.ambientLight()));
    json.field("splitOrientation", static_cast<unsigned>(SplitOrientation));
    json.field("tileSet", info.tileSetName());
    json.field("bonusLevel", info.bonusLevelName());
    json.field("nextLevel", info.nextLevelName());
    json.field("detourLevel", info.detourLevelName());
    json.field("music", info.musicName());
    json.key("messages").beginArray();
    for (int i = 0; i < kLevelMessageCount; ++i)
        json.value(info.message(i));
    json.endArray();
    json.key("sounds").beginArray();
    // Sound numbers count from 1 while the tables count from 0, so slot 0 is written as number 1.
    // A slot with no sound object is still listed, with "loaded" false, which keeps the numbering
    // unbroken.
    for (int i = 0; i < kLevelSoundCount; ++i)
        json.beginObject().field("number", i + 1).field("name", info.soundName(i)).field("loaded", LevelSounds[i] != nullptr).endObject();
    json.endArray();
    json.numbers("tint", info.tint(), 3);
    json.field("firstAnimatedTile", static_cast<unsigned>(info.firstAnimatedTile()));
    // The flags are turned into a list of the tile numbers that have one set: flags 0, 1, 0, 1
    // give [1, 3].
    std::vector<unsigned> flipped;
    for (u32 t = 0; t < kPlainTileCount; ++t)
        if (info.flipCopyFlags()[t])
            flipped.push_back(t);
    json.numbers("flipCopies", flipped.data(), flipped.size());
    json.key("tileTypes").beginArray();
    // Only tile words with a nonzero type are written, so a word that is absent from the list has
    // type 0.
    for (u32 w = 0; w < kTileWordCount; ++w)
        if (info.tileTypes()[w])
            json.beginObject().field("tile", w).field("type", static_cast<unsigned>(info.tileTypes()[w])).endObject();
    json.endArray();
    json.endObject();
}

// Writes each layer twice over: "map" holds the raw section numbers of its rows, and "tiles" holds
// the tile words that LayerTile resolves from them. The shared section table follows once, after
// all the layers.
void writeLayers(JsonWriter& json)
{
    json.key("layers").beginArray();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        json.beginObject().field("layer", layer).field("present", LayerPresent[layer] != 0);
        json.field("flags", LevelInfoBlock.layerFlags(layer));
        json.field("width", LayerWidth[layer]).field("height", LayerHeight[layer]);
        json.field("wrapX", LayerWrapX[layer] != 0).field("wrapY", LayerWrapY[layer] != 0);
        json.field("speedX", LayerSpeedX[layer]).field("speedY", LayerSpeedY[layer]);
        json.field("sectionsPerRow", LayerSectionsPerRow[layer]);
        // A layer without a row table gets its settings but neither "map" nor "tiles", so a reader
        // of the dump must treat both keys as optional.
        if (LayerRows[layer]) {
            json.key("map").beginArray();
            // The two grids have the same number of rows but different row lengths:
            // LayerSectionsPerRow entries here, LayerWidth entries in "tiles" below.
            for (u32 r = 0; r < LayerHeight[layer]; ++r)
                json.numberArray(LayerRows[layer][r], LayerSectionsPerRow[layer]);
            json.endArray();
            json.key("tiles").beginArray();
            std::vector<u16> row(LayerWidth[layer]);
            for (u32 r = 0; r < LayerHeight[layer]; ++r) {
                // LayerTile takes the column before the row. The row buffer is reused, and each
                // pass overwrites all LayerWidth entries of it.
                for (u32 c = 0; c < LayerWidth[layer]; ++c)
                    row[c] = LayerTile(layer, c, r);
                json.numberArray(row.data(), row.size());
            }
            json.endArray();
        }
        json.endObject();
    }
    json.endArray();
    json.key("sections").beginArray();
    // TileSections is one flat array with four tile words to a section, so section 3 is entries 12
    // to 15.
    for (u32 s = 0; s < TileSectionCount; ++s)
        json.numberArray(TileSections + 4 * s, 4);
    json.endArray();
}

// Pairs two views of each animated tile: the record as stored in the level info, and the playing
// sequence held in AnimatedTiles. Both are indexed by the same i, while the tile word that shows
// the animation is AnimatedTileFirst + i.
void writeAnimatedTiles(JsonWriter& json)
{
    json.key("animatedTiles").beginArray();
    for (u32 i = 0; i < AnimatedTileCount; ++i) {
        const u8* stored = LevelInfoBlock.animatedTile(i);
        // The record is packed: three 16-bit values at bytes 0, 2 and 4, single bytes at 6, 7 and
        // 8, then the frame words from byte 9. Byte 8 is the number of frames. Frame 2 is
        // therefore at byte 9 + 2 * 2 = 13, an odd offset, which is why the words are read with
        // loadU16 and not through a u16 pointer.
        std::vector<u16> frames(stored[8]);
        for (size_t k = 0; k < frames.size(); ++k)
            frames[k] = loadU16(stored + 9 + 2 * k);
        json.beginObject().field("word", AnimatedTileFirst + i);
        json.field("hold", static_cast<unsigned>(loadU16(stored)));
        json.field("randomHold", static_cast<unsigned>(loadU16(stored + 2)));
        json.field("pingPongHold", static_cast<unsigned>(loadU16(stored + 4)));
        json.field("pingPong", static_cast<unsigned>(stored[6]));
        json.field("speed", static_cast<unsigned>(stored[7]));
        json.numbers("frames", frames.data(), frames.size());
        json.numbers("sequence", AnimatedTiles[i].entries, AnimatedTiles[i].length);
        json.endObject();
    }
    json.endArray();
}

void writeEvents(JsonWriter& json)
{
    json.field("eventRecords", LevelEventCount);
    json.key("events").beginArray();
    for (u32 y = 0; y < EventMapHeight; ++y)
        for (u32 x = 0; x < EventMapWidth; ++x) {
            const EventCell& cell = EventMap[y][x];
            // Cells with nothing in them are left out, so each cell written carries its own x and
            // y. One nonzero part is enough to keep a cell, even if it has no base object.
            if (!cell.value && !cell.base && !cell.properties.block)
                continue;
            json.beginObject().field("x", x).field("y", y).field("value", cell.value);
            // Bits 5 to 9 of the value are pixelX, bits 10 to 14 are pixelY, and bit 2 is the lit
            // flag. For example 0x864 gives pixelX 3, pixelY 2 and lit true. The whole value is
            // written as well, so the remaining bits are not lost.
            json.field("pixelX", (cell.value >> 5) & 31).field("pixelY", (cell.value >> 10) & 31);
            json.field("lit", (cell.value & 4) != 0);
            if (cell.base) {
                // The base object is named by its file and its own name, joined by one backslash,
                // which jsonQuote then doubles in the output.
                json.field("base", std::string(cell.base->file) + "\\" + cell.base->name->name);
                json.field("kind", static_cast<unsigned>(cell.base->kind));
            } else {
                json.key("base").null();
            }
            json.key("properties");
            writeProperties(json, cell.properties);
            json.endObject();
        }
    json.endArray();
}

void writeWater(JsonWriter& json)
{
    json.key("water").beginObject();
    json.key("points").beginArray();
    // The count is signed, and a count of zero or less writes an empty array.
    for (i32 i = 0; i < WaterPointCount; ++i)
        json.beginObject().field("x", WaterPointX[i]).field("y", WaterPointY[i]).endObject();
    json.endArray();
    json.field("waterLine", WaterLine).field("waterLineRest", WaterLineRest).field("visible", WaterVisible != 0);
    json.endObject();
}

// Reads everything first and writes afterwards: the global tables are complete before json gets
// its first character, and a failed read returns with nothing written.
int dumpLevel(const std::string& path, JsonWriter& json)
{
    DumpFolder folder(path, "");
    LevelHeader header{};
    // The header is read separately from the level itself. If that fails, only the header fields
    // are missing from the dump; the result still depends on ReadLevelFile alone.
    bool headed = readLevelHeader(path, header);
    FileHandle* file = fileOpen(path.c_str());
    // Starting from kFileNotFound lets a failed open take the same reporting path as a failed
    // read. The file is closed before the code is tested, so it is closed on both outcomes.
    i32 code = kFileNotFound;
    if (file) {
        code = ReadLevelFile(file, path.c_str(), fileSize(file));
        fileClose(file);
    }
    if (code)
        return reportFailure("LoadLevel", code, "Warning! LoadLevel(" + path + "): " + PackedFileErrorText(code));
    json.beginObject().field("format", "level").field("file", path);
    if (headed)
        writeLevelHeader(json, header);
    writeInfo(json);
    json.key("light").beginObject().field("level", static_cast<unsigned>(LevelLight.level));
    json.field("target", static_cast<unsigned>(LevelLight.target)).field("alternate", static_cast<unsigned>(LevelLight.alternate));
    json.field("on", static_cast<unsigned>(LevelLight.on)).endObject();
    writeLayers(json);
    writeAnimatedTiles(json);
    writeEvents(json);
    writeWater(json);
    json.endObject();
    return 0;
}

const RegisterDumper levelDumper({"level",
                                  [](const std::string& path, const std::string& head) {
                                      // Either test is enough: the extension, or the first seven
                                      // bytes of the file. The signature has a zero byte in the
                                      // middle, so its length is given explicitly; without it the
                                      // string would end after "LEVL".
                                      return hasExtension(path, ".lvl") ||
                                             (head.size() >= 7 && head.compare(0, 7, std::string("LEVL\0\xBA\xBE", 7)) == 0);
                                  },
                                  dumpLevel});

}  // namespace

}  // namespace forge
