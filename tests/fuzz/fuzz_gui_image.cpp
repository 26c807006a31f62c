// Fuzzes the "KIMG" reader: a record that reads is converted to every depth
// and drawn whole and clipped at places around a small surface, so that any
// size the reader let through is walked.
#include "framework/memory_surface.h"
#include "framework/rle_image.h"
#include "tests/fuzz/fuzz_folder.h"

#include <vector>

namespace {

void drawAround(KGfxImage& image, u32 format)
{
    KGfxMemorySurface surface;
    if (!surface.Attach(24, 16, format, 0, nullptr))
        return;
    surface.Lock();
    for (i32 x : {-30, -3, 0, 5, 20})
        for (i32 y : {-20, -2, 0, 7, 15}) {
            image.Draw(surface, x, y, -1, -1, 0, 0, 0, 0);
            image.Draw(surface, x, y, 3, 2, 1, 1, 1, 0);
            image.DrawWhole(surface, x, y, 0, 0);
        }
    for (u32 i = 0; i < surface.m_pitch * surface.m_height; ++i)
        fuzz::sink = fuzz::sink + surface.m_buffer[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const KGfxPaletteEntry palette[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    for (u32 target : {3u, 2u, 5u, 6u, 1u}) {
        std::vector<u8> record(data, data + size);
        KGfxRLEImage image;
        if (image.ReadRecord(record.data(), record.size(), false, true) != KGFX_IMAGE_OK)
            return 0;
        drawAround(image, image.m_header.format);
        if (image.ConvertFormat(target, 0, palette, 4))
            drawAround(image, target);
    }
    return 0;
}
