/*
 * Turns glyph pictures into two packages that refer to each other: run-length images, and one
 * animation whose single layer has a cell per character code. Each glyph adds its image and its
 * "STEM:NAME" reference in the same pass, and the cell at its code stores the position of that
 * reference.
 */
#include "tools/forge/writers/font_writer.h"

#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace forge {

FontPackages writeBitmapFont(const std::string& stem, u32 lineHeight, const std::vector<FontGlyph>& glyphs, u32 frames,
                             u8 format)
{
    // Glyph positions are stored as u16 below, so a longer list would wrap.
    if (frames > 0xFFFF || glyphs.size() > 0xFFFF)
        throw std::invalid_argument("a font of more than 65535 frames or glyphs");
    AnimRecord animation;
    animation.name = "a" + stem;
    animation.height = static_cast<u16>(std::min<u32>(lineHeight, 0xFFFF));
    animation.layers.push_back({0, std::vector<AnimCell>(frames)});
    std::vector<PackageEntry> images;
    for (const FontGlyph& glyph : glyphs) {
        if (glyph.code >= frames)
            throw std::invalid_argument("a glyph beyond the font's frames");
        char name[16];
        std::snprintf(name, sizeof name, "Ig%03u", static_cast<unsigned>(glyph.code));
        KimgImage image = rleKimg(glyph.picture, format);
        image.offsetY = glyph.top;
        image.frameWidth = glyph.advance;
        image.frameHeight = lineHeight;
        images.push_back({name, writeKimg(image)});
        // The position is read before the name is added, so the first glyph gets 0. A repeated
        // code points its cell at the later glyph.
        animation.layers[0].cells[glyph.code].image = static_cast<u16>(animation.images.size());
        animation.images.push_back(stem + ":" + name);
        // The animation ends up as wide as the widest advance, capped at 65535.
        animation.width = static_cast<u16>(std::max<u32>(animation.width, std::min<u32>(glyph.advance, 0xFFFF)));
    }
    return {writePackage({{animation.name, writeAnim(animation)}}), writePackage(images)};
}

}  // namespace forge
