// The bitmap font of the menu strip.
#pragma once

#include <cstdint>

namespace host {

struct MenuGlyph {
    std::uint8_t advance;
    std::uint16_t rows[13];
};

constexpr int kMenuGlyphRows = 13;
constexpr int kMenuGlyphFirst = 32;
constexpr int kMenuGlyphCount = 95;
extern const MenuGlyph kMenuGlyphs[kMenuGlyphCount];

}  // namespace host
