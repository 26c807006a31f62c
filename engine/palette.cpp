// Placeholder colour tables until the palette module lands: the caption keeps
// its image strip and no table is built.
#include "engine/palette.h"

u8 CurrentPalette[1024];
u16* TileCopies16[8192];

void BuildTrueColourTiles() {}
void BuildPaletteTables() {}
