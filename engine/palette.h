// Palettes and the colour tables derived from them.
#pragma once

#include "platform/types.h"

// The palette of the loaded tile set: 256 entries of {R, G, B, unused}.
extern u8 CurrentPalette[1024];
// 16-bit copies of tiles by tile word, made on demand; null when not made.
extern u16* TileCopies16[8192];

enum : i32 { CANDIDATE_COUNT = 237, LIGHT_LEVELS_8 = 182, TINT_LEVELS = 16 };

extern u8 LuminanceTable[256];
extern u8 LuminanceQuarter[256];
extern u8 LuminanceEighth[256];
// Nearest palette index per 5-5-5 colour; 1 marks an entry not yet searched.
extern u8 ColourCache[32768];
extern u8 LightTables8[LIGHT_LEVELS_8][256];
extern u8 BlendTable[256][256];        // [drawn colour][background colour]
extern u8 TintTables[TINT_LEVELS][256];
extern u8 LumaRampRemap[256];
extern u8 ShadeIndexTable[256];
// Only table 0 is built; PlayerRemapTable (engine/blitters.h) gives every
// other table number the identity.
extern u8 PlayerRemapTables[256];
extern u16 PixelTable16[256];
extern u16 SolidPixelTable16[256];
extern u32 SolidPixelTable32[256];
extern u32 SolidPixelTableHigh[256];
extern u32 PixelTable[256];
extern u32 PixelTableHigh[256];
extern u32 HalfPixelTable[256];
extern u32 HalfMask, QuarterMask, AverageMask;
extern u32 DarkPixelTable[256];
extern u32 GreyPixelTable[256];
extern u16 ShadeTable16[256];
extern u16 ColourRamps16[4][128];
// Brightness increments packed 10-10-10: table k holds v << 10k.
extern u32 LightAddTables[3][64][64];
extern u16 LightPixelTables16[64][256];
// The largest increment that stays inside its 10-bit field's budget.
enum : u32 { LIGHT_ADD_MAX = 494 };

// Both run after every tile-set load. BuildTrueColourTiles hands the window
// caption the strip of the tiles whose type is 4 or more.
void BuildTrueColourTiles();
void BuildPaletteTables();
// Makes the 16-bit copy of a tile word from the solid pixel tables, stores it
// in TileCopies16 (for an animated word also under the tile it shows now)
// and returns it.
u16* ConvertTileTo16(u32 word);
// The 16-bit pixels of a tile word at three quarters of their brightness
// (DarkPixelTable), which translucent tiles lay over the background. Made on
// demand and kept while the word shows the same pixels; forgotten by
// ClearDarkTileCopies, which ApplyPalette and ClearTileWorkTable call.
const u16* DarkTileCopy16(u32 word);
void ClearDarkTileCopies();
// Removes the caption's image strip.
void ClearCaptionImages();

void BuildColourTables();
// The candidate nearest to (r, g, b), also stored in ColourCache. A
// bucket's candidates are measured one at a time, or eight at a step in the
// wide form of the loops (engine/wide_loops.h).
u8 NearestColour(u32 r, u32 g, u32 b);
// ColourCache first, NearestColour when the entry is empty.
u8 CachedNearestColour(u32 r, u32 g, u32 b);
void BuildLightTables();
// Table n from the player's four 8-colour ranges (c0 in the low byte); a
// word of 0 gives the identity.
void MakePlayerRemap(i32 n, u32 colours);
// Luminance tables, then the screen palette at 8 bits or the pixel tables at
// 16 bits. Runs after every mode change.
void ApplyPalette();
// Removes the caption's image strip.
void ClearCaptionImages();
