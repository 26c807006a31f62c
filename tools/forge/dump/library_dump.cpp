// forge dump of a sprite and sound library: its animations with their frames
// and images as LoadResourceLibrary leaves them, and its sounds with the
// headers of their samples.
#include "engine/load_report.h"
#include "engine/little_endian.h"
#include "engine/rle_image.h"
#include "engine/sprite_library.h"
#include "platform/music_format.h"
#include "tools/forge/dump/dump_support.h"
#include "tools/forge/registry.h"

namespace forge {

namespace {

// The point is copied into an array because numbers() takes a pointer and a count; the result is a
// pair in the order x, y.
void writePoint(JsonWriter& json, const char* name, Point16 p)
{
    const i16 xy[2] = {p.x, p.y};
    json.numbers(name, xy, 2);
}

// The image as drawn: one row of palette indices per row, -1 where nothing is drawn.
void writeImage(JsonWriter& json, const AnimFrame& frame)
{
    json.key("image").beginObject();
    json.field("flags", static_cast<unsigned>(RleFlags(frame.image)));
    json.field("width", static_cast<unsigned>(RleWidth(frame.image)));
    json.field("height", static_cast<unsigned>(RleHeight(frame.image)));
    json.key("pixels").beginArray();
    const u8* p = frame.image;
    std::vector<int> row(RleWidth(frame.image));
    for (u32 y = 0; y < RleHeight(frame.image); ++y) {
        // The buffer is shared by all rows, so it is reset each time; pixels that the codes skip,
        // or that follow the last run, keep the -1.
        std::fill(row.begin(), row.end(), -1);
        for (u32 x = 0;;) {
            // A code below kRleEndOfRow skips that many pixels. A code above it is followed by
            // (code - kRleEndOfRow) palette indices to copy, and kRleEndOfRow itself ends the row.
            // In a row 8 wide, a skip of 2, then kRleEndOfRow + 3 with the bytes 5, 6, 7, then the
            // end code give -1, -1, 5, 6, 7, -1, -1, -1. The pointer p runs on from row to row,
            // since the rows have no stored offsets.
            u8 c = *p++;
            if (c == kRleEndOfRow)
                break;
            if (c < kRleEndOfRow)
                x += c;
            else
                for (u32 k = kRleEndOfRow; k < c; ++k)
                    row[x++] = *p++;
        }
        json.numberArray(row.data(), row.size());
    }
    json.endArray().endObject();
    if (frame.mask) {
        // The mask has one bit per pixel, and the rounding up to 32-bit words is done once for the
        // whole frame, not for each row. A 33 x 2 frame has 66 bits, so (66 + 31) / 32 gives 3
        // words.
        u32 words = (u32(frame.width) * frame.height + 31) / 32;
        std::vector<u32> mask(words);
        for (u32 i = 0; i < words; ++i)
            mask[i] = loadU32(frame.mask + 4 * i);
        json.numbers("mask", mask.data(), mask.size());
    } else {
        json.key("mask").null();
    }
}

void writeFrame(JsonWriter& json, const AnimFrame& frame)
{
    json.beginObject().field("width", static_cast<unsigned>(frame.width)).field("height", static_cast<unsigned>(frame.height));
    writePoint(json, "ref1", frame.ref1);
    writePoint(json, "origin", frame.origin);
    writePoint(json, "ref3", frame.ref3);
    writePoint(json, "ref4", frame.ref4);
    writeImage(json, frame);
    // An empty name from soundFullName is written as null, so "sample" is present for each frame.
    std::string sample = soundFullName(frame.sample);
    if (sample.empty())
        json.key("sample").null();
    else
        json.field("sample", sample);
    json.field("soundFlags", frame.soundFlags);
    json.numbers("randomSounds", frame.randomSounds, 5);
    json.field("soundChance", static_cast<unsigned>(frame.soundChance));
    json.endObject();
}

// A sound and, when the sound layer took it, the header its sample got.
void writeSound(JsonWriter& json, const NameListEntry& entry)
{
    // The list stores its values as untyped pointers, so the cast holds only for entries of a
    // sound list. A null value gives "loaded" false and no header fields.
    const auto* sample = static_cast<const AudSample*>(entry.value);
    json.beginObject().field("name", entry.name).field("loaded", sample != nullptr);
    if (sample) {
        json.field("length", sample->length).field("baseRate", sample->baseRate);
        json.field("loopStart", sample->loopStart).field("loopEnd", sample->loopEnd);
        json.field("volume", static_cast<unsigned>(sample->volume)).field("pan", static_cast<unsigned>(sample->pan));
    }
    json.endObject();
}

// Loads the library through the engine and then walks the tables it left, animations first and
// sounds after.
int dumpLibrary(const std::string& path, JsonWriter& json)
{
    // The loader is given the stem of the file name, without folder or extension, and the same
    // stem is the key for the lookup below. The DumpFolder is set up before the load and lives
    // until the function returns.
    const std::string name = fileStem(path);
    DumpFolder folder(path, name + ".res");
    // A nonzero result means failure. The code reported is a fixed 1, and the detail is in the
    // text from LastLoadFailure.
    if (LoadResourceLibrary(name.c_str(), 0))
        return reportFailure("LoadResourceLibrary", 1, LastLoadFailure());
    const ResourceLibraryTable::Entry* library = ResourceLibraries.Find(name.c_str());
    json.beginObject().field("format", "library").field("file", path).field("name", library->name);
    // This is the engine's global frame count, not a field of the library's entry; the
    // "frameCount" of each animation below is its own.
    json.field("frameCount", FrameTableCount);
    json.key("animations").beginArray();
    for (u32 i = 0; i < library->animations->count; ++i) {
        const auto* animation = static_cast<const Animation*>(library->animations->entries[i].value);
        json.beginObject().field("name", library->animations->entries[i].name);
        json.field("frameCount", static_cast<unsigned>(animation->frameCount));
        json.field("speed", static_cast<unsigned>(animation->speed));
        json.field("loopMode", static_cast<unsigned>(animation->loopMode));
        json.key("frames").beginArray();
        for (u32 k = 0; k < animation->frameCount; ++k)
            writeFrame(json, *animation->frames[k]);
        json.endArray().endObject();
    }
    json.endArray();
    json.key("sounds").beginArray();
    for (u32 i = 0; i < library->sounds->count; ++i)
        writeSound(json, library->sounds->entries[i]);
    json.endArray();
    json.endObject();
    return 0;
}

const RegisterDumper libraryDumper({"library",
                                    [](const std::string&, const std::string& head) {
                                        // The library is recognised by its first eight bytes
                                        // alone; the path plays no part.
                                        return head.size() >= 8 && head.compare(0, 8, "ANIMLIB\xFF") == 0;
                                    },
                                    dumpLibrary});

}  // namespace

}  // namespace forge
