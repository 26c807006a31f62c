/*
 * Converts pictures into image records and serialises them in two record versions. plainKimg and
 * rleKimg both start from baseOf, choose pixel values through valueOf and fill in data, pitch and,
 * at 8 bits, a palette. writeKimg and writeKimgV1 then put such a record into bytes, the latter
 * rewriting the run-length row ends on the way. Offsets and frame size may be changed between the
 * two steps, as neither affects the pixel data.
 */
#include "tools/forge/writers/kimg_writer.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace forge {

namespace {

// How 8-bit components fit into a pixel: each drops its low "loss" bits and moves left by "shift".
struct Layout {
    u32 bits, redShift, redLoss, greenShift, greenLoss, blueShift, blueLoss;
};

Layout layoutOf(u8 format)
{
    switch (format) {
    case 1:
        // One byte per pixel holds a palette index, so there are no shifts to give.
        return {8, 0, 0, 0, 0, 0, 0};
    case 2:
        return {16, 10, 3, 5, 3, 0, 3};
    case 3:
        return {16, 11, 3, 5, 2, 0, 3};
    case 4:
        return {24, 16, 0, 8, 0, 0, 0};
    case 5:
        return {24, 0, 0, 8, 0, 16, 0};
    case 6:
        return {32, 16, 0, 8, 0, 0, 0};
    case 7:
        return {32, 0, 0, 8, 0, 16, 0};
    case 8:
        return {32, 24, 0, 16, 0, 8, 0};
    case 9:
        return {32, 8, 0, 16, 0, 24, 0};
    default:
        throw std::invalid_argument("no image format " + std::to_string(format));
    }
}

void putPixel(Bytes& out, u32 bytes, u32 value)
{
    for (u32 i = 0; i < bytes; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

bool transparent(u32 argb) { return (argb >> 24) == 0; }

// The 8-bit palette of a picture and each colour's index.
struct Indexed {
    std::vector<std::array<u8, 4>> palette;
    // Keyed by 0xRRGGBB without alpha; the value is the colour's position in the palette.
    std::map<u32, u8> index;

    explicit Indexed(const Picture& picture, bool keepEntryZeroForTransparent)
    {
        if (keepEntryZeroForTransparent)
            palette.push_back({0, 0, 0, 0});
        for (u32 argb : picture.pixels) {
            if (transparent(argb))
                continue;
            // Alpha is dropped, so pixels that differ only in a non-zero alpha share one entry.
            const u32 rgb = argb & 0xFFFFFF;
            if (index.count(rgb))
                continue;
            // The entry kept for transparent pixels counts too, which leaves 255 opaque colours
            // for a plain image.
            if (palette.size() == 256)
                throw std::invalid_argument("an 8-bit image holds at most 256 colours");
            index[rgb] = static_cast<u8>(palette.size());
            palette.push_back({static_cast<u8>(rgb >> 16), static_cast<u8>(rgb >> 8), static_cast<u8>(rgb), 0});
        }
    }
};

// With a palette the lookup cannot miss as long as it was built from the same picture; at() would
// throw otherwise. Without one, alpha is ignored and a transparent pixel yields its colour
// components.
u32 valueOf(u8 format, const Indexed* indexed, u32 argb)
{
    if (indexed)
        return transparent(argb) ? 0 : indexed->index.at(argb & 0xFFFFFF);
    return kimgPixel(format, static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb));
}

KimgImage baseOf(const Picture& picture, u8 format, u32 flags)
{
    KimgImage image;
    image.flags = flags;
    image.width = picture.width;
    image.height = picture.height;
    image.format = format;
    image.frameWidth = picture.width;
    image.frameHeight = picture.height;
    return image;
}

}  // namespace

u32 kimgBitsPerPixel(u8 format) { return layoutOf(format).bits; }

u32 kimgPixel(u8 format, u8 r, u8 g, u8 b)
{
    const Layout l = layoutOf(format);
    if (l.bits == 8)
        throw std::invalid_argument("an 8-bit pixel is a palette index");
    // The largest value left after the loss, such as 31 for a loss of 3. In format 3, components
    // 255, 128, 8 become 31, 32, 1 and combine to 0xFC01.
    const u32 maxR = 255u >> l.redLoss, maxG = 255u >> l.greenLoss, maxB = 255u >> l.blueLoss;
    return ((r >> l.redLoss) & maxR) << l.redShift | ((g >> l.greenLoss) & maxG) << l.greenShift |
           ((b >> l.blueLoss) & maxB) << l.blueShift;
}

KimgImage plainKimg(const Picture& picture, u8 format)
{
    KimgImage image = baseOf(picture, format, 1);
    const u32 bytes = kimgBitsPerPixel(format) / 8;
    // Rounds the row up to a multiple of 4 bytes: 3 pixels of 16 bits take 6 bytes and get a pitch
    // of 8.
    image.pitch = (picture.width * bytes + 3) / 4 * 4;
    std::unique_ptr<Indexed> indexed;
    if (bytes == 1) {
        indexed = std::make_unique<Indexed>(picture, true);
        image.palette = indexed->palette;
    }
    for (u32 y = 0; y < picture.height; ++y) {
        const size_t rowStart = image.data.size();
        for (u32 x = 0; x < picture.width; ++x)
            putPixel(image.data, bytes, valueOf(format, indexed.get(), picture.at(x, y)));
        // Fills the row with zeros up to the pitch, so that the next one starts on a 4-byte step.
        image.data.resize(rowStart + image.pitch, 0);
    }
    return image;
}

KimgImage rleKimg(const Picture& picture, u8 format)
{
    KimgImage image = baseOf(picture, format, 2);
    const u32 bytes = kimgBitsPerPixel(format) / 8;
    // Describes the unpacked row; the coded rows below vary in length and are not padded.
    image.pitch = (picture.width * bytes + 3) / 4 * 4;
    std::unique_ptr<Indexed> indexed;
    if (bytes == 1) {
        // Transparent pixels become runs and need no index, so all 256 entries are free for
        // colours.
        indexed = std::make_unique<Indexed>(picture, false);
        image.palette = indexed->palette;
    }
    for (u32 y = 0; y < picture.height; ++y) {
        u32 x = 0;
        while (x < picture.width) {
            u32 run = 0;
            const bool clear = transparent(picture.at(x, y));
            // Collects neighbours of the same kind. The limit of 127 keeps literal codes at 0x7F
            // or less and transparent ones at 0xFF or less; a literal run of 128 would read as a
            // row end.
            while (x + run < picture.width && run < 127 && transparent(picture.at(x + run, y)) == clear)
                ++run;
            // In a row of 200 transparent pixels the first 127 stop short of the edge and give
            // 0xFF; the other 73 reach it and are left out.
            if (clear) {
                // Trailing transparent pixels need no code.
                if (x + run < picture.width)
                    image.data.push_back(static_cast<u8>(0x80 + run));
            } else {
                image.data.push_back(static_cast<u8>(run));
                for (u32 i = 0; i < run; ++i)
                    putPixel(image.data, bytes, valueOf(format, indexed.get(), picture.at(x + i, y)));
            }
            x += run;
        }
        // Written even for a fully transparent row, since the row end is what moves a reader to
        // the next one.
        image.data.push_back(0x80);
    }
    return image;
}

Bytes writeKimg(const KimgImage& image)
{
    Bytes out = {'K', 'I', 'M', 'G'};
    putU32(out, 0x200);
    // Counts the 45 header bytes and the data; the palette behind them is not included.
    putU32(out, 45 + static_cast<u32>(image.data.size()));
    putU32(out, image.flags);
    putU32(out, image.width);
    putU32(out, image.height);
    putU8(out, image.format);
    putU32(out, image.pitch);
    putU32(out, static_cast<u32>(image.palette.size()));
    putI32(out, image.offsetX);
    putI32(out, image.offsetY);
    putU32(out, image.frameWidth);
    putU32(out, image.frameHeight);
    putU32(out, image.reserved);
    putU32(out, static_cast<u32>(image.data.size()));
    putBytes(out, image.data);
    for (const auto& entry : image.palette)
        out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

Bytes writeKimgV1(const KimgImage& image)
{
    const u8 bits = image.format == 2 ? 15 : image.format == 3 ? 16 : image.format == 5 ? 24 : 0;
    if (!bits)
        throw std::invalid_argument("version 0x100 images are 15, 16 or 24 bits");
    // Works on a copy, because the row ends may be rewritten and the caller's image must stay as
    // it is.
    Bytes data = image.data;
    if (image.flags & 2) {
        // Row ends become 0x00; a literal run of no pixels cannot be written.
        const u32 bytes = kimgBitsPerPixel(image.format) / 8;
        // Steps from code to code. A literal run is jumped over with its pixels, 5 bytes for 2
        // pixels of 16 bits, so a pixel byte that happens to be 0x80 is not taken for a row end.
        for (size_t at = 0; at < data.size();) {
            const u8 c = data[at];
            if (c == 0x80)
                data[at++] = 0x00;
            else if (c < 0x80)
                at += 1 + size_t{c} * bytes;
            else
                ++at;
        }
    }
    Bytes out = {'K', 'I', 'M', 'G'};
    putU32(out, 0x100);
    // The 40 bytes are the fields from the width to the data size, including the 3 and 12 zero
    // bytes between them.
    putU32(out, 40 + static_cast<u32>(data.size()));
    putU16(out, static_cast<u16>(image.width));
    putU16(out, static_cast<u16>(image.height));
    putU8(out, bits);
    out.resize(out.size() + 3, 0);
    putU32(out, image.flags);
    out.resize(out.size() + 12, 0);
    putU16(out, static_cast<u16>(image.offsetX));
    putU16(out, static_cast<u16>(image.offsetY));
    putU16(out, static_cast<u16>(image.frameWidth));
    putU16(out, static_cast<u16>(image.frameHeight));
    putU32(out, image.reserved);
    putU32(out, static_cast<u32>(data.size()));
    putBytes(out, data);
    return out;
}

}  // namespace forge
