#pragma once
// Rows of 8-bit palette indices into 0x00RRGGBB pixels, the hot loop of every
// present of an 8-bit frame.

#include <cstdint>

namespace host {

class PaletteRows {
public:
    enum class Way {
        // The 256 colours (1 KB, which stays in the first-level cache):
        // eight indices a load, their colours gathered into two 16-byte
        // stores (SSE2; one by one where there is no SSE2).
        Table,
        // The same with one 32-byte store (AVX2).
        TableAvx2,
        // The blue, green and red bytes of the 256 colours, each plane
        // apart, looked up 64 indices at once (AVX-512 VBMI).
        BytePlanes,
    };
    // The byte planes where the processor has them, else the table, by
    // AVX2 where it has that.
    static Way fastestWay();
    static bool available(Way way);

    explicit PaletteRows(Way way = fastestWay()) : way_(way) {}

    // Takes the palette's 256 colours; the tables are rebuilt only when the
    // colours changed.
    void follow(const std::uint32_t* palette);

    // One row of `width` indices through the palette followed last, as
    // 0x00RRGGBB.
    void convert(const std::uint8_t* source, std::uint32_t* target, int width) const
    {
        if (way_ == Way::BytePlanes)
            convertByBytePlanes(source, target, width);
        else if (way_ == Way::TableAvx2)
            convertByTableAvx2(source, target, width);
        else
            convertByTable(source, target, width);
    }

private:
    void convertByTable(const std::uint8_t* source, std::uint32_t* target, int width) const;
    void convertByTableAvx2(const std::uint8_t* source, std::uint32_t* target, int width) const;
    void convertByBytePlanes(const std::uint8_t* source, std::uint32_t* target, int width) const;
    // Pixels from..width-1 a lookup each: what the wide steps leave.
    void convertEach(const std::uint8_t* source, std::uint32_t* target, int from, int width) const
    {
        for (int x = from; x < width; ++x)
            target[x] = palette_[source[x]];
    }

    Way way_;
    bool followed_ = false;
    std::uint32_t given_[256] = {};
    alignas(64) std::uint32_t palette_[256] = {};
    alignas(64) std::uint8_t planes_[3][256] = {};
};

}  // namespace host
