/*
 * Derives lookup tables from CurrentPalette so that lighting, blending and tinting become array
 * reads. BuildPaletteTables makes the tables of palette indices: it fixes the two end colours,
 * then either copies back a kept set or builds a new one through a nearest-colour search with a
 * shared cache. BuildColourTables has to run before anything that searches, since it sorts the
 * candidates and empties that cache. ApplyPalette separately makes what depends on the screen's
 * pixel format.
 */
#include "engine/palette.h"

#include "engine/wide_loops.h"
#include "platform/video.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

u8 CurrentPalette[1024];
u16* TileCopies16[8192];
u8 LuminanceTable[256];
u8 LuminanceQuarter[256];
u8 LuminanceEighth[256];
u8 ColourCache[32768];
u8 LightTables8[LIGHT_LEVELS_8][256];
u8 BlendTable[256][256];
u8 TintTables[TINT_LEVELS][256];
u8 LumaRampRemap[256];
u8 ShadeIndexTable[256];
u8 PlayerRemapTables[256];
u16 PixelTable16[256];
u16 SolidPixelTable16[256];
u32 SolidPixelTable32[256];
u32 SolidPixelTableHigh[256];
u32 PixelTable[256];
u32 PixelTableHigh[256];
u32 HalfPixelTable[256];
u32 HalfMask, QuarterMask, AverageMask;
u32 DarkPixelTable[256];
u32 GreyPixelTable[256];
u16 ShadeTable16[256];
u16 ColourRamps16[4][128];
u32 LightAddTables[3][64][64];
u16 LightPixelTables16[64][256];

namespace {

// Usable as a marker because the candidates are index 0 and indices 10 to 245, so no search can
// return 1.
constexpr u8 EMPTY_CACHE = 1;
// A squared distance, compared with strict less-than: differences of 6, 6 and 5 give 97 and end
// the search, while 6, 6 and 6 give 108 and do not.
constexpr u32 CLOSE_ENOUGH = 108;
constexpr i32 MIN_WINDOW = 48;

struct Candidate {
    u32 r, g, b;
    u8 index;
    u8 key;  // luminance / 4
};

Candidate sortedColours[CANDIDATE_COUNT];
// The sorted candidates as the wide search reads them, eight at a step:
// 16-bit {r, g} and {b, 0} pairs, with room for a step that reads past the
// last.
constexpr u32 kSearchRoom = CANDIDATE_COUNT + 7;
// A step can start no later than candidate 236 and then reads up to 243, the last of the 244
// places.
alignas(32) i16 searchRG[2 * kSearchRoom];
alignas(32) i16 searchB[2 * kSearchRoom];
u8 bucketStart[64];
u8 bucketCount[64];
u8 weightR[256], weightG[256], weightB[256];
bool weightsBuilt = false;

u32 red(u32 i) { return CurrentPalette[4 * i]; }
u32 green(u32 i) { return CurrentPalette[4 * i + 1]; }
u32 blue(u32 i) { return CurrentPalette[4 * i + 2]; }

// The weights add up to 65536, so white gives exactly 255 and the result always fits a byte.
u8 luminance(u32 r, u32 g, u32 b) { return static_cast<u8>((19591 * r + 38446 * g + 7499 * b) >> 16); }

void buildLuminance()
{
    for (u32 i = 0; i < 256; ++i) {
        LuminanceTable[i] = luminance(red(i), green(i), blue(i));
        LuminanceQuarter[i] = LuminanceTable[i] >> 2;
        LuminanceEighth[i] = LuminanceTable[i] >> 3;
    }
}

// Keeps the top five bits of each channel: (255, 0, 8) becomes 31 << 10 | 0 | 1 = 31745. Colours
// that differ only in the low three bits share an entry.
u32 cacheIndex(u32 r, u32 g, u32 b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

u8 clampByte(u32 v) { return static_cast<u8>(std::min<u32>(v, 255)); }

// Keeps the top bits of each channel: with 6 green bits, 200 becomes 50 before it is shifted into
// place. A channel without bits contributes 0.
u32 toPixel(u32 r, u32 g, u32 b)
{
    const VidPixelFormat& f = vidPixelFormat;
    auto place = [](u32 v, u32 bits, u32 shift) { return bits ? (v >> (8 - bits)) << shift : 0; };
    return place(r, f.redBits, f.redShift) | place(g, f.greenBits, f.greenShift) | place(b, f.blueBits, f.blueShift);
}

// Reads PixelTable16 and LuminanceTable, so both must already match the current palette.
void build16BitTables()
{
    const VidPixelFormat& f = vidPixelFormat;
    // Drops the top bit of each channel, so that after a pixel is shifted right by one, the bit
    // that fell in from the neighbouring channel is masked off. For 5-6-5 pixels HalfMask is
    // 0x7BEF, QuarterMask 0x39E7 and AverageMask 0xF7DE, which clears each channel's lowest bit.
    HalfMask = ((f.redMask >> 1) & f.redMask) | ((f.greenMask >> 1) & f.greenMask) | ((f.blueMask >> 1) & f.blueMask);
    QuarterMask = (HalfMask >> 1) & HalfMask;
    AverageMask = HalfMask * 2;
    for (u32 i = 0; i < 256; ++i) {
        DarkPixelTable[i] = toPixel(red(i) * 3 / 4, green(i) * 3 / 4, blue(i) * 3 / 4);
        u32 p = PixelTable16[i];
        PixelTable[i] = p;
        PixelTableHigh[i] = p << 16;
        HalfPixelTable[i] = (p >> 1) & HalfMask;
        u32 grey = LuminanceTable[i] / 2u;
        GreyPixelTable[i] = toPixel(grey, grey, grey);
        ShadeTable16[i] = static_cast<u16>(toPixel(i / 2, clampByte(32 + 2 * i), clampByte(i * i + 32)) & AverageMask);
    }
    for (u32 a = 0; a < 64; ++a)
        for (u32 b = 0; b < 32; ++b) {
            // Grows in proportion to a, with a quadratic lift above 32. For a = 32 and b = 31 this
            // is 496, cut to 494; two capped increments add up to 988, which still does not carry
            // out of a 10-bit field.
            u32 v = a * b / 2 + (a <= 32 ? 0 : (a - 31) * (a - 31) / 2);
            v = std::min<u32>(v, LIGHT_ADD_MAX);
            LightAddTables[0][a][b] = v;
            LightAddTables[1][a][b] = v << 10;
            LightAddTables[2][a][b] = v << 20;
        }

    static const u8 STOPS[4][5] = {
        {55, 52, 48, 15, 15}, {87, 84, 80, 15, 15}, {39, 36, 32, 15, 15}, {95, 92, 88, 15, 15}};
    u8 entries[256 * 4] = {};
    for (u32 g = 0; g < 4; ++g) {
        for (u32 k = 0; k < 4; ++k)
            for (u32 step = 0; step < 32; ++step)
                for (u32 c = 0; c < 3; ++c) {
                    i32 from = CurrentPalette[4 * STOPS[g][k] + c];
                    i32 to = CurrentPalette[4 * STOPS[g][k + 1] + c];
                    // Blends between neighbouring stops at three quarters brightness. From 200 to
                    // 100 at step 16 this is (38400 - 9600) >> 8 = 112. The arithmetic is signed
                    // because a ramp may fall.
                    entries[4 * (32 * k + step) + c] = static_cast<u8>((192 * from + 6 * i32(step) * (to - from)) >> 8);
                }
        vidMakePixelTable(0, ColourRamps16[g], entries, 128);
    }
    for (u32 a = 0; a < 64; ++a) {
        // Level 32 leaves colours as they are and lower levels scale towards black. Above it a
        // lift is added, so that even black brightens: level 48 gives 1.5 times the colour plus
        // 64.
        u32 lift = a >= 32 ? (a - 32) * (a - 32) / 4 : 0;
        for (u32 i = 0; i < 256; ++i)
            for (u32 c = 0; c < 3; ++c)
                entries[4 * i + c] = clampByte(CurrentPalette[4 * i + c] * a / 32 + lift);
        vidMakePixelTable(0, LightPixelTables16[a], entries, 256);
    }
}

void fixReservedEntries()
{
    std::memset(CurrentPalette, 0, 4);
    std::memset(CurrentPalette + 4 * 255, 0xFF, 4);
}

}  // namespace

void BuildColourTables()
{
    fixReservedEntries();
    buildLuminance();
    std::memset(ColourCache, EMPTY_CACHE, sizeof ColourCache);

    for (u32 k = 0; k < CANDIDATE_COUNT; ++k) {
        // Candidate 0 is palette index 0, and candidates 1 to 236 are indices 10 to 245; the
        // remaining indices are never offered as a match.
        u32 c = k == 0 ? 0 : k + 9;
        sortedColours[k] = {red(c), green(c), blue(c), static_cast<u8>(c), LuminanceQuarter[c]};
    }
    std::qsort(sortedColours, CANDIDATE_COUNT, sizeof(Candidate), [](const void* a, const void* b) {
        return int(static_cast<const Candidate*>(a)->key) - int(static_cast<const Candidate*>(b)->key);
    });

    for (i32 key = 0; key < 64; ++key) {
        i32 start = 0;
        while (start < CANDIDATE_COUNT && sortedColours[start].key < key)
            ++start;
        i32 count = 0;
        while (start + count < CANDIDATE_COUNT && sortedColours[start + count].key == key)
            ++count;
        // A bucket with few candidates is widened around its middle to take in neighbouring
        // luminances. With start 230 and count 7 the window starts at 230 + 3 - 24 = 209, and the
        // check below moves it back to 189 so that its 48 candidates end at 237.
        if (count < MIN_WINDOW) {
            start = std::max(0, start + count / 2 - MIN_WINDOW / 2);
            count = MIN_WINDOW;
        }
        if (start + count > CANDIDATE_COUNT)
            start = CANDIDATE_COUNT - count;
        bucketStart[key] = static_cast<u8>(start);
        bucketCount[key] = static_cast<u8>(count);
    }
    for (u32 k = 0; k < CANDIDATE_COUNT; ++k) {
        const Candidate& c = sortedColours[k];
        searchRG[2 * k] = static_cast<i16>(c.r);
        searchRG[2 * k + 1] = static_cast<i16>(c.g);
        searchB[2 * k] = static_cast<i16>(c.b);
        // The zero partner lets the wide search square blue with the same multiply-and-add it uses
        // for the red and green pairs.
        searchB[2 * k + 1] = 0;
    }

    // These weights do not depend on the palette, so they are built once and are not among the
    // kept tables.
    if (!weightsBuilt) {
        for (u32 v = 0; v < 256; ++v) {
            weightR[v] = static_cast<u8>((v * 19591) >> 16);
            weightG[v] = static_cast<u8>((v * 38446) >> 16);
            weightB[v] = static_cast<u8>((v * 7499) >> 16);
        }
        weightsBuilt = true;
    }
}

namespace {

u32 square(i32 d) { return static_cast<u32>(d * d); }

// Where in sortedColours the search of a bucket ends: at the first candidate
// closer than CLOSE_ENOUGH, or else at the first of the nearest.
u32 searchBucketByLoop(u32 r, u32 g, u32 b, u32 start, u32 count)
{
    // Larger than any possible distance (at most 3 * 255 * 255 = 195075), so the first candidate
    // is always taken. The strict comparison below keeps the earlier of two equals.
    u32 best = 0x70000000;
    u32 found = start;
    for (u32 k = start, end = start + count; k < end; ++k) {
        const Candidate& c = sortedColours[k];
        u32 distance = square(i32(g) - i32(c.g)) + square(i32(b) - i32(c.b)) + square(i32(r) - i32(c.r));
        if (distance < best) {
            best = distance;
            found = k;
            if (best < CLOSE_ENOUGH)
                break;
        }
    }
    return found;
}

#if defined(__x86_64__)
// The same choice, eight candidates a step, each lane keeping the first of
// its nearest; lanes past the bucket's end are made the farthest.
__attribute__((target("avx2"))) u32 searchBucketWide(u32 r, u32 g, u32 b, u32 start, u32 count)
{
    // Red goes in the low half and green in the high half of each lane, the order in which
    // searchRG holds them.
    const __m256i targetRG = _mm256_set1_epi32(static_cast<i32>(r | g << 16));
    const __m256i targetB = _mm256_set1_epi32(static_cast<i32>(b));
    const __m256i closeEnough = _mm256_set1_epi32(CLOSE_ENOUGH);
    const __m256i farthest = _mm256_set1_epi32(0x7FFFFFFF);
    __m256i best = farthest;
    __m256i bestAt = _mm256_setzero_si256();
    __m256i at = _mm256_add_epi32(_mm256_set1_epi32(static_cast<i32>(start)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const u32 end = start + count;
    const __m256i endAt = _mm256_set1_epi32(static_cast<i32>(end));
    for (u32 k = start; k < end; k += 8) {
        const __m256i rg =
            _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(searchRG + 2 * k)), targetRG);
        const __m256i b0 =
            _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(searchB + 2 * k)), targetB);
        __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(rg, rg), _mm256_madd_epi16(b0, b0));
        // The last step may load candidates beyond the bucket: with 50 candidates, the step at
        // offset 48 has two valid lanes and six to rule out. Setting those to the maximum keeps
        // them from being close or nearer.
        distance = _mm256_or_si256(distance, _mm256_andnot_si256(_mm256_cmpgt_epi32(endAt, at), farthest));
        // Nothing before this step was close enough, so its first close lane
        // is the first close candidate.
        const int close = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(closeEnough, distance)));
        if (close)
            return k + static_cast<u32>(__builtin_ctz(static_cast<unsigned>(close)));
        // Strictly nearer, so on a tie a lane keeps its earlier candidate.
        const __m256i nearer = _mm256_cmpgt_epi32(best, distance);
        best = _mm256_min_epi32(best, distance);
        bestAt = _mm256_blendv_epi8(bestAt, at, nearer);
        at = _mm256_add_epi32(at, _mm256_set1_epi32(8));
    }
    alignas(32) i32 distances[8], places[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(distances), best);
    _mm256_store_si256(reinterpret_cast<__m256i*>(places), bestAt);
    u32 found = 0;
    // Lanes hold interleaved positions, so equal distances are settled by the lower position;
    // otherwise the result could differ from the one-at-a-time loop.
    for (u32 lane = 1; lane < 8; ++lane)
        if (distances[lane] < distances[found] || (distances[lane] == distances[found] && places[lane] < places[found]))
            found = lane;
    return static_cast<u32>(places[found]);
}
#endif

// Both forms return the same position, so the tables do not depend on which one runs.
u32 searchBucket(u32 r, u32 g, u32 b, u32 start, u32 count)
{
#if defined(__x86_64__)
    if (WideLoops())
        return searchBucketWide(r, g, b, start, count);
#endif
    return searchBucketByLoop(r, g, b, start, count);
}

}  // namespace

// Each channel must be at most 255, as it indexes the weight tables. The result replaces whatever
// the cache held for that colour's cell.
u8 NearestColour(u32 r, u32 g, u32 b)
{
    // The three weights are rounded down separately, so the key can be one bucket below the one
    // luminance() would give. White gives 76 + 149 + 29 = 254, key 63, the last bucket.
    const u32 key = (weightR[r] + weightG[g] + weightB[b]) >> 2;
    const u8 index = sortedColours[searchBucket(r, g, b, bucketStart[key], bucketCount[key])].index;
    ColourCache[cacheIndex(r, g, b)] = index;
    return index;
}

// The first colour searched in a cell decides the answer for all the colours that share it, so
// results depend on the order of the requests.
u8 CachedNearestColour(u32 r, u32 g, u32 b)
{
    u8 cached = ColourCache[cacheIndex(r, g, b)];
    return cached != EMPTY_CACHE ? cached : NearestColour(r, g, b);
}

void BuildLightTables()
{
    for (u32 j = 0; j < 128; ++j) {
        // Level 64 leaves a colour unchanged. Above it the lift whitens as well as scales: level
        // 96 gives 1.5 times the colour plus 64, and level 127 adds 248.
        u32 lift = j >= 64 ? (j - 64) * (j - 64) / 16 : 0;
        for (u32 i = 0; i < 256; ++i) {
            auto lit = [&](u32 c) { return j < 64 ? (c * j) >> 6 : clampByte(((c * j) >> 6) + lift); };
            LightTables8[j][i] = CachedNearestColour(lit(red(i)), lit(green(i)), lit(blue(i)));
        }
    }
    for (u32 j = 128; j < LIGHT_LEVELS_8; ++j)
        std::memcpy(LightTables8[j], LightTables8[127], 256);
}

namespace {

// What BuildPaletteTables makes from a palette, kept for the last few
// palettes seen: the levels of a tile set share its palette, and making the
// tables is most of the cost of loading a level.
struct Table {
    void* at;
    size_t bytes;
};
// Must name every palette-dependent table that BuildPaletteTables fills. One left out would still
// hold the previous palette's contents after a restore.
const Table kKeptTables[] = {
    {LuminanceTable, sizeof LuminanceTable}, {LuminanceQuarter, sizeof LuminanceQuarter},
    {LuminanceEighth, sizeof LuminanceEighth}, {sortedColours, sizeof sortedColours},
    {searchRG, sizeof searchRG},             {searchB, sizeof searchB},
    {bucketStart, sizeof bucketStart},       {bucketCount, sizeof bucketCount},
    {ColourCache, sizeof ColourCache},       {TintTables, sizeof TintTables},
    {LightTables8, sizeof LightTables8},     {BlendTable, sizeof BlendTable},
    {LumaRampRemap, sizeof LumaRampRemap},   {ShadeIndexTable, sizeof ShadeIndexTable},
};
struct PaletteTables {
    u8 palette[sizeof CurrentPalette];
    std::vector<u8> tables;  // kKeptTables one after the other
};
constexpr size_t kKeptPalettes = 4;
std::vector<PaletteTables> keptTables;  // the latest first

// Runs after restoreTables has found nothing, so a palette is never kept twice. The last set, the
// one unused for longest, makes room.
void keepTables()
{
    if (keptTables.size() == kKeptPalettes)
        keptTables.pop_back();
    PaletteTables kept;
    std::memcpy(kept.palette, CurrentPalette, sizeof CurrentPalette);
    for (const Table& table : kKeptTables) {
        const u8* bytes = static_cast<const u8*>(table.at);
        kept.tables.insert(kept.tables.end(), bytes, bytes + table.bytes);
    }
    keptTables.insert(keptTables.begin(), std::move(kept));
}

// Puts back the tables of the current palette when they were kept.
bool restoreTables()
{
    auto found = std::find_if(keptTables.begin(), keptTables.end(), [](const PaletteTables& kept) {
        return std::memcmp(kept.palette, CurrentPalette, sizeof CurrentPalette) == 0;
    });
    if (found == keptTables.end())
        return false;
    const u8* from = found->tables.data();
    for (const Table& table : kKeptTables) {
        std::memcpy(table.at, from, table.bytes);
        from += table.bytes;
    }
    // Moves the set just used to the front and the ones before it back by one, which keeps the
    // order that keepTables relies on when it drops the last.
    std::rotate(keptTables.begin(), found, found + 1);
    return true;
}

void buildTintTables()
{
    for (u32 s = 0; s < TINT_LEVELS; ++s) {
        // The factor runs from 16 to 31: red is scaled by f/32 and green and blue by f/16. At s =
        // 8 red drops to three quarters while green and blue grow by half, so 200 would be 300 and
        // is capped at 255.
        u32 f = s + 16;
        for (u32 i = 0; i < 256; ++i)
            TintTables[s][i] = CachedNearestColour((red(i) * f) >> 5, clampByte((green(i) * f) >> 4),
                                                   clampByte((blue(i) * f) >> 4));
    }
}

// Drawing 0 or 1 leaves the background as it is, and background 0 shows the drawn colour. The one
// overlap, colour 1 on background 0, ends as 1 because the column is written after it. Row 15
// always gives 15.
void buildBlendIdentity()
{
    std::memset(BlendTable, 0, sizeof BlendTable);
    for (u32 j = 0; j < 256; ++j) {
        BlendTable[0][j] = static_cast<u8>(j);
        BlendTable[1][j] = static_cast<u8>(j);
        BlendTable[j][0] = static_cast<u8>(j);
    }
    std::memset(BlendTable[15], 15, 256);
}

// Mixes two parts of the drawn colour with one of the background: 40 drawn over 100 gives (100 +
// 80) / 3 = 60. Rows from 16 up are replaced whole, including their column 0.
void buildBlendRows()
{
    for (u32 p = 16; p < 256; ++p)
        for (u32 j = 0; j < 256; ++j)
            BlendTable[p][j] = CachedNearestColour((red(j) + 2 * red(p)) / 3, (green(j) + 2 * green(p)) / 3,
                                                   (blue(j) + 2 * blue(p)) / 3);
}

// Replaces rows 240 to 247, so it has to follow buildBlendRows. These rows ignore the drawn colour
// and lift the background: 0 becomes 32 in the first row and 60 in the last.
void buildBrighteningRowsAndRamps()
{
    for (u32 m = 0; m < 8; ++m) {
        auto bright = [m](u32 c) { return clampByte((7 * c + 256 + 32 * m) / 8); };
        for (u32 j = 0; j < 256; ++j)
            BlendTable[240 + m][j] = CachedNearestColour(bright(red(j)), bright(green(j)), bright(blue(j)));
    }
    for (u32 i = 0; i < 256; ++i) {
        // Brighter colours get lower indices: luminance below 64 gives 39, and from 160 on it
        // gives 32. The next table does the same with the index itself in place of a luminance.
        LumaRampRemap[i] = static_cast<u8>(std::clamp(42 - (LuminanceTable[i] >> 4), 32, 39));
        ShadeIndexTable[i] = static_cast<u8>(std::clamp(40 - int(i >> 4), 32, 39));
    }
}

}  // namespace

void BuildPaletteTables()
{
    // The messages are pumped as often either way, so that a load takes as
    // many passes of the pump whether the tables were kept or not.
    fixReservedEntries();
    if (restoreTables()) {
        // Matches the five winUpdate calls of the building path below; a change to one count needs
        // the same change to the other.
        for (int pump = 0; pump < 5; ++pump)
            winUpdate();
        return;
    }
    // The builders below share ColourCache, so changing their order can change which colour fills
    // a cell first, and with it the table contents.
    BuildColourTables();
    winUpdate();
    buildTintTables();
    winUpdate();
    BuildLightTables();
    buildBlendIdentity();
    winUpdate();
    buildBlendRows();
    winUpdate();
    buildBrighteningRowsAndRamps();
    winUpdate();
    keepTables();
}

void MakePlayerRemap(i32, u32 colours)
{
    // The default word maps each of the four ranges onto itself. Otherwise a low byte of 32, for
    // example, turns indices 16 to 23 into 32 to 39; indices outside 16 to 47 keep their own
    // value.
    if (colours == 0)
        colours = 16 | 24 << 8 | 32 << 16 | 40u << 24;
    for (u32 i = 0; i < 256; ++i)
        PlayerRemapTables[i] = static_cast<u8>(i);
    for (u32 range = 0; range < 4; ++range) {
        u32 first = (colours >> (8 * range)) & 0xFF;
        for (u32 k = 0; k < 8; ++k)
            PlayerRemapTables[16 + 8 * range + k] = static_cast<u8>(std::min<u32>(first + k, 255));
    }
}

void ApplyPalette()
{
    buildLuminance();
    if (vidBitsPerPixel == 8) {
        vidSetPalette(CurrentPalette, 1);
        return;
    }
    if (vidBitsPerPixel != 16)
        return;
    vidMakePixelTable(0, PixelTable16, CurrentPalette, 256);
    for (u32 i = 0; i < 256; ++i) {
        // Keeps pixel 0 from standing for any index above 0: a colour that converts to 0 is stored
        // as 1 instead.
        u16 solid = i > 0 && PixelTable16[i] == 0 ? 1 : PixelTable16[i];
        SolidPixelTable16[i] = solid;
        SolidPixelTable32[i] = solid;
        SolidPixelTableHigh[i] = u32{solid} << 16;
    }
    build16BitTables();
    // The dark copies were made with the DarkPixelTable that has just been replaced.
    ClearDarkTileCopies();
}
