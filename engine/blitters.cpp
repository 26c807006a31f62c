#include "engine/blitters.h"

#include "engine/palette.h"
#include "engine/rle_image.h"
#include "platform/video.h"

#include <algorithm>
#include <array>
#include <cstring>

Blitter BlitterTable[BLITTER_SLOTS];

namespace {

// One pixel operation per drawer: the new destination pixel from the source
// byte s and the old destination pixel d. An operation may add `forward` and
// `backward`, faster ways to write a whole run rightwards or leftwards.
// Copies a short run inline: whole blocks, then one last block that may
// overlap the one before it.
inline void copyRun(u8* d, const u8* s, i32 n)
{
    if (n >= 16) {
        i32 i = 0;
        for (; i + 16 <= n; i += 16)
            std::memcpy(d + i, s + i, 16);
        if (i < n)
            std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else {
        for (i32 i = 0; i < n; ++i)
            d[i] = s[i];
    }
}

struct Copy8 {
    u8 operator()(u8 s, u8) const { return s; }
    void forward(u8* d, const u8* s, i32 n) const { copyRun(d, s, n); }
    // Leftwards from d, eight bytes at a time turned round in a register.
    void backward(u8* d, const u8* s, i32 n) const
    {
        for (; n >= 8; n -= 8, s += 8, d -= 8) {
            u64 group;
            std::memcpy(&group, s, 8);
            group = __builtin_bswap64(group);
            std::memcpy(d - 7, &group, 8);
        }
        for (i32 i = 0; i < n; ++i)
            d[-i] = s[i];
    }
};
struct Blend8 {
    u8 operator()(u8 s, u8 d) const { return BlendTable[s][d]; }
};
struct Fill8 {
    u8 colour;
    u8 operator()(u8, u8) const { return colour; }
    void forward(u8* d, const u8*, i32 n) const { std::memset(d, colour, static_cast<size_t>(n)); }
};
struct Remap8 {
    const u8* table;
    u8 operator()(u8 s, u8) const { return table[s]; }
};

struct Copy16 {
    u16 operator()(u8 s, u16) const { return static_cast<u16>(PixelTable[s]); }
    // Pairs of pixels go out as one 32-bit word, as the pixel tables hold
    // them ready (the second pixel shifted into the high half).
    void forward(u16* d, const u8* s, i32 n) const
    {
        i32 i = 0;
        for (; i + 1 < n; i += 2) {
            u32 pair = PixelTable[s[i]] | PixelTableHigh[s[i + 1]];
            std::memcpy(d + i, &pair, sizeof pair);
        }
        if (i < n)
            d[i] = static_cast<u16>(PixelTable[s[i]]);
    }
    // Leftwards from d: source pixels i and i + 1 land at d[-i] and d[-i - 1].
    void backward(u16* d, const u8* s, i32 n) const
    {
        i32 i = 0;
        for (; i + 1 < n; i += 2) {
            u32 pair = PixelTable[s[i + 1]] | PixelTableHigh[s[i]];
            std::memcpy(d - i - 1, &pair, sizeof pair);
        }
        if (i < n)
            d[-i] = static_cast<u16>(PixelTable[s[i]]);
    }
};
struct Blend16 {
    u32 halfMask;
    u16 operator()(u8 s, u16 d) const { return static_cast<u16>(HalfPixelTable[s] + ((d >> 1) & halfMask)); }
};
struct Fill16 {
    u16 colour;
    u16 operator()(u8, u16) const { return colour; }
    void forward(u16* d, const u8*, i32 n) const { std::fill_n(d, n, colour); }
};
struct Remap16 {
    const u8* table;
    u16 operator()(u8 s, u16) const { return static_cast<u16>(PixelTable[table[s]]); }
};

// Writes a literal run of n pixels starting at d, rightwards or leftwards.
template <bool Mirrored, class Pixel, class Op>
inline void drawRun(Pixel* d, const u8* s, i32 n, const Op& op)
{
    if constexpr (Mirrored && requires { op.backward(d, s, n); }) {
        op.backward(d, s, n);
    } else if constexpr (Mirrored) {
        for (i32 i = 0; i < n; ++i)
            d[-i] = op(s[i], d[-i]);
    } else if constexpr (requires { op.forward(d, s, n); }) {
        op.forward(d, s, n);
    } else {
        for (i32 i = 0; i < n; ++i)
            d[i] = op(s[i], d[i]);
    }
}

// Steps over one row's control bytes and literal runs; returns the next row.
inline const u8* skipRow(const u8* s)
{
    for (;;) {
        u8 c = *s++;
        if (c == kRleEndOfRow)
            return s;
        if (c > kRleEndOfRow)
            s += c - kRleEndOfRow;
    }
}

// Draws a row that lies wholly on the screen; `at` is the column of pixel 0.
template <bool Mirrored, class Pixel, class Op>
inline const u8* drawRow(const u8* s, Pixel* row, i64 at, const Op& op)
{
    constexpr i64 step = Mirrored ? -1 : 1;
    for (;;) {
        u8 c = *s++;
        if (c < kRleEndOfRow) {
            at += step * c;
        } else if (c == kRleEndOfRow) {
            return s;
        } else {
            i32 n = c - kRleEndOfRow;
            drawRun<Mirrored>(row + at, s, n, op);
            s += n;
            at += step * n;
        }
    }
}

// Draws the pixels first..end-1 of a row that the screen's edges cut; x is
// the column of pixel 0.
template <bool Mirrored, class Pixel, class Op>
inline const u8* drawClippedRow(const u8* s, Pixel* row, i64 x, i64 first, i64 end, const Op& op)
{
    i64 j = 0;
    while (j < end) {
        u8 c = *s++;
        if (c == kRleEndOfRow)
            return s;
        if (c < kRleEndOfRow) {
            j += c;
            continue;
        }
        i64 n = c - kRleEndOfRow;
        i64 from = std::max(j, first);
        i64 to = std::min(j + n, end);
        if (from < to)
            drawRun<Mirrored>(row + (Mirrored ? x - from : x + from), s + (from - j), static_cast<i32>(to - from), op);
        s += n;
        j += n;
    }
    return skipRow(s);
}

template <class Pixel, bool Mirrored, class Op>
void drawRle(const u8* image, i32 x, i32 y, const Op& op)
{
    const i64 w = RleWidth(image);
    const i64 h = RleHeight(image);
    const i64 screenW = vidGameWidth;
    const i64 screenH = vidGameHeight;
    // The pixels j of a row that land on the screen: first..end-1.
    const i64 first = Mirrored ? std::max<i64>(0, x - screenW + 1) : std::max<i64>(0, -i64{x});
    const i64 end = Mirrored ? std::min<i64>(w, i64{x} + 1) : std::min<i64>(w, screenW - x);
    const i64 top = std::max<i64>(0, -i64{y});
    const i64 bottom = std::min<i64>(h, screenH - y);
    if (first >= end || top >= bottom)
        return;

    const u8* s = image;
    for (i64 r = 0; r < top; ++r)
        s = skipRow(s);
    u8* line = vidPixels + (y + top) * vidPitch;
    if (first == 0 && end == w) {
        for (i64 r = top; r < bottom; ++r, line += vidPitch)
            s = drawRow<Mirrored>(s, reinterpret_cast<Pixel*>(line), x, op);
    } else {
        for (i64 r = top; r < bottom; ++r, line += vidPitch)
            s = drawClippedRow<Mirrored>(s, reinterpret_cast<Pixel*>(line), x, first, end, op);
    }
}

constexpr std::array<u8, 256> identityRemap = [] {
    std::array<u8, 256> table{};
    for (u32 i = 0; i < 256; ++i)
        table[i] = static_cast<u8>(i);
    return table;
}();

template <bool M>
void plain8(const u8* image, i32 x, i32 y, u32) { drawRle<u8, M>(image, x, y, Copy8{}); }
template <bool M>
void blend8(const u8* image, i32 x, i32 y, u32) { drawRle<u8, M>(image, x, y, Blend8{}); }
template <bool M>
void solid8(const u8* image, i32 x, i32 y, u32 colour) { drawRle<u8, M>(image, x, y, Fill8{static_cast<u8>(colour)}); }
template <bool M>
void remap8(const u8* image, i32 x, i32 y, u32 table) { drawRle<u8, M>(image, x, y, Remap8{PlayerRemapTable(table)}); }

template <bool M>
void plain16(const u8* image, i32 x, i32 y, u32) { drawRle<u16, M>(image, x, y, Copy16{}); }
template <bool M>
void blend16(const u8* image, i32 x, i32 y, u32) { drawRle<u16, M>(image, x, y, Blend16{HalfMask}); }
template <bool M>
void solid16(const u8* image, i32 x, i32 y, u32 colour)
{
    drawRle<u16, M>(image, x, y, Fill16{static_cast<u16>(PixelTable[colour & 0xFF])});
}
template <bool M>
void remap16(const u8* image, i32 x, i32 y, u32 table) { drawRle<u16, M>(image, x, y, Remap16{PlayerRemapTable(table)}); }

void drawNothing(const u8*, i32, i32, u32) {}

}  // namespace

const u8* PlayerRemapTable(u32 table) { return table == 0 ? PlayerRemapTables : identityRemap.data(); }

void SetBlitters(i32 depth)
{
    std::fill(std::begin(BlitterTable), std::end(BlitterTable), drawNothing);
    const bool eight = depth == 8;
    BlitterTable[BLIT_REMAP] = eight ? remap8<false> : remap16<false>;
    BlitterTable[BLIT_REMAP_MIRRORED] = eight ? remap8<true> : remap16<true>;
    BlitterTable[BLIT_SOLID] = eight ? solid8<false> : solid16<false>;
    BlitterTable[BLIT_SOLID_MIRRORED] = eight ? solid8<true> : solid16<true>;
    BlitterTable[BLIT_BLEND] = eight ? blend8<false> : blend16<false>;
    BlitterTable[BLIT_BLEND_MIRRORED] = eight ? blend8<true> : blend16<true>;
    BlitterTable[BLIT_PLAIN] = eight ? plain8<false> : plain16<false>;
    BlitterTable[BLIT_PLAIN_MIRRORED] = eight ? plain8<true> : plain16<true>;
}
