/*
 * Converts decoded frames to 16-bit 5-6-5 or 5-5-5 pixels, shrinking them where the destination is
 * too small. describe boils FFmpeg's description of a pixel format down to a Layout,
 * convertMovieFrame works out the output size, convertInto picks the source rows and columns, and
 * convertRow converts one row at a time. movieFormatConvertible asks the same describe, so the
 * check at opening and the conversion agree on what is supported. A new kind of format needs both
 * a branch in describe and a case in convertRow.
 */
#include "host/movie_pixels.h"

#include "host/ffmpeg_library.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace host {

namespace {

enum class Kind { none, palette, grey, packed8, packed16, planarYuv };

// Where a format keeps its channels, as the conversion reads them.
struct Layout {
    // Set only after a format has passed its checks, so a Layout returned early reads as not
    // convertible.
    Kind kind = Kind::none;
    int step = 0;                 // bytes a pixel (packed and grey)
    int offset[3] = {};           // packed8: byte of red, green, blue
    int shift[3] = {}, bits[3] = {};  // packed16: place of each in the word
    // Used as right shifts: with 1 and 1, the pixel in column 5, row 4 takes its chroma from
    // column 2, row 2.
    int chromaX = 0, chromaY = 0;     // planarYuv: log2 subsampling
    bool fullRange = false;           // planarYuv
};

// True when the component fills a whole byte and can be read without shifting or masking.
bool eightBitComponent(const AVComponentDescriptor& c)
{
    return c.depth == 8 && c.shift == 0;
}

Layout describe(int pixelFormat)
{
    Layout layout;
    const FfmpegLibrary* ff = ffmpegLibrary();
    if (!ff)
        return layout;
    const AVPixFmtDescriptor* d = ff->av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    // Hardware frames have no pixels to read here, bitstream formats do not start each pixel on a
    // byte, and float samples do not suit the integer arithmetic below.
    if (!d || (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_FLOAT)))
        return layout;
    if (d->flags & AV_PIX_FMT_FLAG_PAL) {
        if (d->comp[0].depth == 8)
            layout.kind = Kind::palette;
        return layout;
    }
    if (d->flags & AV_PIX_FMT_FLAG_RGB) {
        if ((d->flags & AV_PIX_FMT_FLAG_PLANAR) || d->nb_components < 3)
            return layout;
        // The row loops walk one plane with one step, so red, green and blue must share both.
        for (int i = 0; i < 3; ++i)
            if (d->comp[i].plane != 0 || d->comp[i].step != d->comp[0].step)
                return layout;
        if (eightBitComponent(d->comp[0]) && eightBitComponent(d->comp[1]) && eightBitComponent(d->comp[2])) {
            layout.kind = Kind::packed8;
            layout.step = d->comp[0].step;
            // The offsets carry the channel order: BGR0 gives 2, 1, 0 with a step of 4, which
            // passes over the unused byte.
            for (int i = 0; i < 3; ++i)
                layout.offset[i] = d->comp[i].offset;
            return layout;
        }
        // 16-bit words in little-endian order: a channel's place counts from
        // the word's first byte.
        if (d->comp[0].step != 2 || (d->flags & AV_PIX_FMT_FLAG_BE))
            return layout;
        for (int i = 0; i < 3; ++i) {
            // For RGB565LE red sits in byte 1 at bit 3, so its shift is 1 * 8 + 3 = 11.
            int shift = d->comp[i].offset * 8 + d->comp[i].shift, bits = d->comp[i].depth;
            // widen only extends up to 8 bits, and the word read by convertRow has 16.
            if (bits < 1 || bits > 8 || shift + bits > 16)
                return layout;
            layout.shift[i] = shift;
            layout.bits[i] = bits;
        }
        layout.kind = Kind::packed16;
        return layout;
    }
    // Grey, with or without alpha. Alpha is ignored; it only makes the step 2 instead of 1.
    if (d->nb_components <= 2 && !(d->flags & AV_PIX_FMT_FLAG_PLANAR)) {
        if (eightBitComponent(d->comp[0]) && d->comp[0].offset == 0) {
            layout.kind = Kind::grey;
            layout.step = d->comp[0].step;
        }
        return layout;
    }
    if ((d->flags & AV_PIX_FMT_FLAG_PLANAR) && d->nb_components >= 3) {
        // Y, U and V must each be a plane of single bytes. NV12 is turned away because its chroma
        // bytes are interleaved with a step of 2; a fourth alpha plane is allowed and ignored.
        for (int i = 0; i < 3; ++i)
            if (d->comp[i].plane != i || d->comp[i].step != 1 || d->comp[i].offset != 0 ||
                !eightBitComponent(d->comp[i]))
                return layout;
        layout.kind = Kind::planarYuv;
        layout.chromaX = d->log2_chroma_w;
        layout.chromaY = d->log2_chroma_h;
        // The JPEG formats are full range whatever the frame says.
        layout.fullRange = std::strncmp(d->name, "yuvj", 4) == 0;
    }
    return layout;
}

// BT.601 in 8.8 fixed point, by table: a channel is clip[(luma + the
// chroma terms) >> 8].
struct YuvTables {
    static constexpr int kClipBelow = 384;  // the sums reach from -277 to 555
    int luma[256], red[256], green[256], greenFromRed[256], blue[256];
    // Saturates by lookup instead of comparing: read from kClipBelow onward it accepts -384 to
    // 639, giving 0 below the byte range and 255 above it.
    std::uint8_t clip[kClipBelow + 256 + 384];

    // Limited range stretches luma 16..235 to 0..255: 235 gives 219 * 298 + 128 = 65390, and >> 8
    // is 255. The 128 is the rounding term and sits in luma alone, so each sum gets it once.
    explicit YuvTables(bool full)
    {
        int scale = full ? 256 : 298, bias = full ? 0 : 16;
        int rv = full ? 359 : 409, gu = full ? 88 : 100, gv = full ? 183 : 208, bu = full ? 454 : 516;
        for (int i = 0; i < 256; ++i) {
            luma[i] = (i - bias) * scale + 128;
            red[i] = rv * (i - 128);
            green[i] = gu * (i - 128);
            greenFromRed[i] = gv * (i - 128);
            blue[i] = bu * (i - 128);
        }
        for (int i = 0; i < static_cast<int>(sizeof clip); ++i)
            clip[i] = static_cast<std::uint8_t>(std::clamp(i - kClipBelow, 0, 255));
    }
};

const YuvTables& yuvTables(bool full)
{
    // Both tables are built on the first call and shared from then on.
    static const YuvTables limited(false), fullRange(true);
    return full ? fullRange : limited;
}

// Keeps the top bits of each channel. White is 0xFFFF in 5-6-5 and 0x7FFF in 5-5-5, where the top
// bit stays clear. The format is a template parameter so that it is not tested for each pixel.
template <bool k565>
inline std::uint16_t pack(int r, int g, int b)
{
    if constexpr (k565)
        return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    else
        return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// A channel of `bits` bits widened to 8 by repeating its top bits.
inline int widen(unsigned value, int bits)
{
    // For 5 bits this is value << 3 | value >> 2, so 31 becomes 248 | 7 = 255 and full brightness
    // survives; 16 becomes 128 | 4 = 132.
    return static_cast<int>((value << (8 - bits)) | (value >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0)));
}

// One output row: the source row sy sampled at the columns xs.
template <bool k565>
void convertRow(const AVFrame& f, const Layout& l, int sy, const std::vector<std::uint32_t>& xs,
                const std::uint16_t* palette, std::uint16_t* out)
{
    // linesize is negative in frames stored bottom-up, so the offset is computed signed.
    const std::uint8_t* row = f.data[0] + static_cast<std::ptrdiff_t>(sy) * f.linesize[0];
    size_t n = xs.size();
    switch (l.kind) {
    case Kind::palette:
        for (size_t i = 0; i < n; ++i)
            out[i] = palette[row[xs[i]]];
        break;
    case Kind::grey:
        for (size_t i = 0; i < n; ++i) {
            int v = row[size_t{xs[i]} * l.step];
            out[i] = pack<k565>(v, v, v);
        }
        break;
    case Kind::packed8:
        for (size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = row + size_t{xs[i]} * l.step;
            out[i] = pack<k565>(p[l.offset[0]], p[l.offset[1]], p[l.offset[2]]);
        }
        break;
    case Kind::packed16:
        for (size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = row + size_t{xs[i]} * 2;
            // Put together from bytes, so neither the machine's byte order nor the alignment of
            // the row matters.
            unsigned word = p[0] | (p[1] << 8);
            int c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = widen((word >> l.shift[k]) & ((1u << l.bits[k]) - 1), l.bits[k]);
            out[i] = pack<k565>(c[0], c[1], c[2]);
        }
        break;
    case Kind::planarYuv: {
        const std::uint8_t* u = f.data[1] + static_cast<std::ptrdiff_t>(sy >> l.chromaY) * f.linesize[1];
        const std::uint8_t* v = f.data[2] + static_cast<std::ptrdiff_t>(sy >> l.chromaY) * f.linesize[2];
        // Either sign is enough: a format that is full range by name, or a frame marked so by the
        // decoder.
        const YuvTables& t = yuvTables(l.fullRange || f.color_range == AVCOL_RANGE_JPEG);
        const std::uint8_t* clip = t.clip + YuvTables::kClipBelow;
        for (size_t i = 0; i < n; ++i) {
            std::uint32_t x = xs[i], cx = x >> l.chromaX;
            // Neutral chroma of 128 makes all the chroma terms 0, leaving three equal channels.
            // Sums may be negative or above 255; clip points into the table's middle to take them.
            int luma = t.luma[row[x]], cb = u[cx], cr = v[cx];
            out[i] = pack<k565>(clip[(luma + t.red[cr]) >> 8], clip[(luma - t.green[cb] - t.greenFromRed[cr]) >> 8],
                                clip[(luma + t.blue[cb]) >> 8]);
        }
        break;
    }
    case Kind::none:
        break;
    }
}

// Expects a size of at least 1 x 1 that fits to the right of and below the target's corner;
// convertMovieFrame sees to that.
template <bool k565>
void convertInto(const AVFrame& f, const Layout& l, const MovieTarget& t, std::uint32_t outW, std::uint32_t outH)
{
    auto w = static_cast<std::uint32_t>(f.width), h = static_cast<std::uint32_t>(f.height);
    std::vector<std::uint32_t> xs(outW);
    // Nearest-sample scaling: from 640 to 320 columns, output 100 reads source 200. The result
    // stays below w, and at equal sizes it is i itself. 64 bits keep the product from overflowing.
    for (std::uint32_t i = 0; i < outW; ++i)
        xs[i] = static_cast<std::uint32_t>(std::uint64_t{i} * w / outW);
    std::uint16_t palette[256] = {};
    if (l.kind == Kind::palette) {
        std::uint32_t argb[256];
        // The colours are packed once per frame, so each pixel costs only a lookup. Alpha is
        // dropped.
        std::memcpy(argb, f.data[1], sizeof argb);
        for (int i = 0; i < 256; ++i)
            palette[i] = pack<k565>((argb[i] >> 16) & 0xFF, (argb[i] >> 8) & 0xFF, argb[i] & 0xFF);
    }
    std::vector<std::uint16_t> row(outW);
    for (std::uint32_t y = 0; y < outH; ++y) {
        auto sy = static_cast<int>(std::uint64_t{y} * h / outH);
        convertRow<k565>(f, l, sy, xs, palette, row.data());
        // Copied as bytes from a row buffer, because the caller's pixels and pitch need not be
        // aligned for 16-bit writes.
        std::uint8_t* dest = t.pixels + std::size_t{t.top + y} * t.pitch + std::size_t{t.left} * 2;
        std::memcpy(dest, row.data(), std::size_t{outW} * 2);
    }
}

}  // namespace

bool movieFormatConvertible(int pixelFormat)
{
    return describe(pixelFormat).kind != Kind::none;
}

void convertMovieFrame(const AVFrame& frame, const MovieTarget& target)
{
    Layout layout = describe(frame.format);
    if (layout.kind == Kind::none || !target.pixels || frame.width <= 0 || frame.height <= 0)
        return;
    std::uint32_t across = target.pitch / 2;
    // Must come before the subtractions below, which are unsigned and would wrap for a corner
    // outside the buffer.
    if (target.left >= across || target.top >= target.height)
        return;
    std::uint32_t roomW = across - target.left, roomH = target.height - target.top;
    auto w = static_cast<std::uint32_t>(frame.width), h = static_cast<std::uint32_t>(frame.height);
    std::uint32_t outW = w, outH = h;
    // Frames are only ever shrunk; one that fits keeps its size.
    if (w > roomW || h > roomH) {
        // Compares the two shapes by cross-multiplying. For 640x480 in 320x200, 640 * 200 is less
        // than 480 * 320, so height is the limit: 200 rows, 640 * 200 / 480 = 266 columns. The
        // minimum of 1 keeps a very flat or narrow picture from vanishing.
        if (std::uint64_t{w} * roomH >= std::uint64_t{h} * roomW) {
            outW = roomW;
            outH = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{h} * roomW / w));
        } else {
            outH = roomH;
            outW = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{w} * roomH / h));
        }
    }
    if (target.rgb565)
        convertInto<true>(frame, layout, target, outW, outH);
    else
        convertInto<false>(frame, layout, target, outW, outH);
}

}  // namespace host
