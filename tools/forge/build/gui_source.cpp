/*
 * Reads the two kinds of GUI source and returns named package entries in source order. Image
 * sources go line by line: palette, key, macro and setting lines build up state, and each picture
 * line draws with the state reached so far, encodes the result and adds an entry. Animation
 * sources go through the framework's own tokenizer and text reader, and the parsed animation is
 * then copied into a record for the binary writer. Both readers refuse names that differ only in
 * case, and both throw on bad input, so a caller gets the whole list or nothing.
 */
#include "tools/forge/build/gui_source.h"

#include "engine/ascii_case.h"
#include "framework/animation.h"
#include "framework/file.h"
#include "framework/tokenizer.h"
#include "tools/forge/build/canvas_source.h"
#include "tools/forge/build/text_source.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"

#include <array>
#include <set>

namespace forge {

namespace {

u32 colourAt(const SourceCursor& cursor, size_t at)
{
    return opaque(static_cast<u8>(cursor.integer(at, 0, 255)), static_cast<u8>(cursor.integer(at + 1, 0, 255)),
                  static_cast<u8>(cursor.integer(at + 2, 0, 255)));
}

// The settings in force for the pictures that follow; each stays until another line changes it. A
// frame side of 0 keeps the size that the encoder gave the image.
struct ImageSettings {
    u8 format = 3;
    bool rle = true;
    i32 offsetX = 0, offsetY = 0;
    u32 frameWidth = 0, frameHeight = 0;
    int scale = 1;
};

// Draws a character grid with each cell enlarged to scale by scale pixels, so 8 columns at scale 2
// make 16. The first row sets the width. A palette entry takes 4 bytes, of which the first three
// are the colour: index 5 reads bytes 20 to 22. Index 0 is transparent whatever colour the palette
// holds there.
Picture gridPicture(SourceCursor& cursor, const PixelKeys& keys, const u8* palette, int scale)
{
    const std::vector<std::string> rows = cursor.grid();
    Picture picture(static_cast<u32>(rows[0].size() * scale), static_cast<u32>(rows.size() * scale));
    for (u32 y = 0; y < picture.height; ++y)
        for (u32 x = 0; x < picture.width; ++x) {
            const u8 index = gridPixel(cursor, rows, keys, scale, static_cast<int>(x), static_cast<int>(y));
            const u8* rgb = palette + 4 * index;
            picture.at(x, y) = index ? opaque(rgb[0], rgb[1], rgb[2]) : 0;
        }
    return picture;
}

}  // namespace

std::vector<PackageEntry> readImageSource(const std::filesystem::path& path)
{
    std::vector<PackageEntry> entries;
    std::set<std::string> names;
    std::array<u8, 1024> palette{};
    PixelKeys keys;
    ImageSettings s;
    Canvas canvas;
    SourceCursor cursor(readSource(path));
    while (cursor.next()) {
        const std::string& what = cursor.word(0);
        // Each reader takes only its own kind of line and returns false for the rest. A macro
        // definition also moves the cursor to its "end", so the loop must go on to the next line
        // at once.
        if (readPaletteLine(cursor, palette.data()) || readPixelKey(cursor, keys) || canvas.readDefinition(cursor))
            continue;
        if (what == "format") {
            s.format = static_cast<u8>(cursor.integer(1, 1, 9));
        } else if (what == "coding") {
            if (cursor.word(1) != "plain" && cursor.word(1) != "rle")
                cursor.fail("coding is plain or rle");
            s.rle = cursor.word(1) == "rle";
        } else if (what == "offset") {
            s.offsetX = static_cast<i32>(cursor.integer(1, -4096, 4096));
            s.offsetY = static_cast<i32>(cursor.integer(2, -4096, 4096));
        } else if (what == "frame") {
            s.frameWidth = static_cast<u32>(cursor.integer(1, 0, 4096));
            s.frameHeight = static_cast<u32>(cursor.integer(2, 0, 4096));
        } else if (what == "scale") {
            s.scale = static_cast<int>(cursor.integer(1, 1, 16));
        } else if (what == "image" || what == "panel" || what == "disc" || what == "stripes" || what == "surround" ||
                   what == "canvas") {
            // A copy, because drawing a grid or a canvas moves the cursor on before the entry is
            // stored under this name.
            const std::string name = cursor.word(1);
            if (name.size() > 127)
                cursor.fail("names are at most 127 characters");
            if (!names.insert(lowerAscii(name)).second)
                cursor.fail("a second image " + name);
            Picture picture;
            if (what == "image") {
                // Only grids use the scale; the other pictures state their size in pixels or draw
                // at it.
                picture = gridPicture(cursor, keys, palette.data(), s.scale);
            } else if (what == "canvas") {
                picture = canvas.draw(cursor);
            } else if (what == "panel") {
                picture = panelPicture(static_cast<u32>(cursor.integer(2, 4, 640)), static_cast<u32>(cursor.integer(3, 4, 480)),
                                       colourAt(cursor, 4));
            } else if (what == "disc") {
                picture = discPicture(static_cast<u32>(cursor.integer(2, 2, 480)), colourAt(cursor, 3));
            } else if (what == "surround") {
                // Words 2 to 7 alternate between horizontal values, up to 640, and vertical ones,
                // up to 480; the colour follows from word 8.
                auto at = [&](size_t i, long most) { return static_cast<u32>(cursor.integer(i, 0, most)); };
                picture = surroundPicture(at(2, 640), at(3, 480), at(4, 640), at(5, 480), at(6, 640), at(7, 480),
                                          colourAt(cursor, 8));
            } else {
                std::vector<u32> colours;
                // Colours start at word 4 and take three words each. A line of 10 words gives two,
                // at 4 and 7; one of 11 leaves a word over and fails. The test for no colours
                // comes first, so a line too short for the subtraction never reaches it.
                for (size_t at = 4; at + 2 < cursor.size(); at += 3)
                    colours.push_back(colourAt(cursor, at));
                if (colours.empty() || (cursor.size() - 4) % 3 != 0)
                    cursor.fail("stripes NAME W ROWS R G B [R G B]...");
                picture = stripesPicture(static_cast<u32>(cursor.integer(2, 1, 640)), static_cast<u32>(cursor.integer(3, 1, 480)), colours);
            }
            KimgImage image = s.rle ? rleKimg(picture, s.format) : plainKimg(picture, s.format);
            image.offsetX = s.offsetX;
            image.offsetY = s.offsetY;
            // Each side is replaced on its own, and "frame 0 0" goes back to the encoder's sizes
            // for later pictures.
            if (s.frameWidth)
                image.frameWidth = s.frameWidth;
            if (s.frameHeight)
                image.frameHeight = s.frameHeight;
            entries.push_back({name, writeKimg(image)});
        } else {
            cursor.fail("unknown line " + what);
        }
    }
    return entries;
}

// Each block's keyword and id are read ahead to get the entry's name, then handed back so that
// ReadText sees the block from its start. A source without blocks gives an empty list.
std::vector<PackageEntry> readAnimationSource(const std::filesystem::path& path)
{
    std::vector<PackageEntry> entries;
    std::set<std::string> names;
    KGTokenizer tokenizer;
    if (tokenizer.Open(path.string().c_str()) != 0)
        throw SourceError("cannot read " + path.string());
    std::string keyword, id;
    while (tokenizer.ReadToken(keyword)) {
        // Taken before the block is parsed, so errors point at its opening line and not at where
        // reading stopped.
        const std::string place = path.string() + ":" + std::to_string(tokenizer.Line());
        if (!equalsIgnoringCase(keyword, "animation") || !tokenizer.ReadToken(id) || id.find(':') == std::string::npos)
            throw SourceError(place + ": expected \"Animation STEM:NAME\"");
        // Everything after the first colon is the name: "menu:Spin" gives "Spin". The part before
        // it is not stored.
        const std::string name = id.substr(id.find(':') + 1);
        if (name.empty() || name.size() > 127 || !names.insert(lowerAscii(name)).second)
            throw SourceError(place + ": the animation needs a name of its own of at most 127 characters");
        // Pushed back in reverse, so the keyword comes out first again.
        tokenizer.PushBack(id);  // ReadText reads both again and skips the id
        tokenizer.PushBack(keyword);
        KGfxAnimation animation;
        if (!animation.ReadText(tokenizer))
            throw SourceError(place + ": the animation does not read");
        AnimRecord record;
        record.name = name;
        record.fps = animation.m_header.fps;
        record.flags = animation.m_header.flags;
        record.width = animation.m_header.width;
        record.height = animation.m_header.height;
        // The names keep their order, since the cells' image values are copied below unchanged.
        for (const KGfxAnimImageEntry& image : animation.m_images)
            record.images.push_back(image.name);
        // Cells are stored layer by layer, one per frame: 2 layers over 3 frames give two lists of
        // three.
        for (int l = 0; l < animation.LayerCount(); ++l) {
            AnimLayer layer;
            layer.id = animation.m_layers[static_cast<size_t>(l)].id;
            for (int f = 0; f < animation.FrameCount(); ++f) {
                const KGfxAnimCell c = animation.GetCell(l, f);
                layer.cells.push_back({c.image, c.x, c.y, c.flags});
            }
            record.layers.push_back(std::move(layer));
        }
        entries.push_back({name, writeAnim(record)});
    }
    return entries;
}

}  // namespace forge
