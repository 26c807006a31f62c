// The program's icon from its text source:
//   palette lines (colour, ramp; the palette file is usually included)
//   key CHAR INDEX [INDEX]      grid characters ('.' is transparent)
//   scale N                     grid characters are N x N pixels (default 1)
//   image NAME                  one grid, then "end"
// forge icon SOURCE OUT.bmp writes it as a 32-bit BMP with alpha.
#include "tools/forge/build/text_source.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/bmp_writer.h"

#include <array>
#include <cstdio>

namespace {

forge::Bytes readIcon(const std::string& path)
{
    std::array<u8, 1024> palette{};
    forge::PixelKeys keys;
    int scale = 1;
    forge::SourceCursor cursor(forge::readSource(path));
    while (cursor.next()) {
        if (forge::readPaletteLine(cursor, palette.data()) || forge::readPixelKey(cursor, keys))
            continue;
        if (cursor.word(0) == "scale" && cursor.size() == 2) {
            scale = static_cast<int>(cursor.integer(1, 1, 16));
            continue;
        }
        if (cursor.word(0) != "image" || cursor.size() != 2)
            cursor.fail("palette, key, scale N or image NAME");
        std::vector<std::string> rows = cursor.grid();
        const int w = static_cast<int>(rows[0].size()) * scale, h = static_cast<int>(rows.size()) * scale;
        if (w > 256 || h > 256)
            cursor.fail("an icon is at most 256 pixels wide and high");
        std::vector<u32> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const u8 index = forge::gridPixel(cursor, rows, keys, scale, x, y);
                const u8* rgb = &palette[4 * size_t(index)];
                pixels.push_back(index ? 0xFF000000u | u32(rgb[0]) << 16 | u32(rgb[1]) << 8 | rgb[2] : 0);
            }
        return forge::writeBmp32(static_cast<u32>(w), static_cast<u32>(h), pixels);
    }
    throw forge::SourceError(path + ": no image");
}

int icon(const std::vector<std::string>& a)
{
    if (a.size() != 2) {
        std::fprintf(stderr, "usage: forge icon SOURCE OUT.bmp\n");
        return 2;
    }
    try {
        forge::saveFile(a[1], readIcon(a[0]));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "forge: %s\n", error.what());
        return 1;
    }
}

const forge::RegisterBuilder iconBuilder({"icon", "SOURCE OUT.bmp   the program's window icon", icon});

}  // namespace
