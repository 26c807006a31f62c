#include "tools/forge/writers/picture.h"

namespace forge {

namespace {

u32 scaled(u32 colour, int percent)
{
    auto part = [&](int shift) {
        int c = static_cast<int>((colour >> shift) & 0xFF) * percent / 100;
        return static_cast<u32>(c > 255 ? 255 : c) << shift;
    };
    return 0xFF000000u | part(16) | part(8) | part(0);
}

}  // namespace

Picture panelPicture(u32 width, u32 height, u32 colour)
{
    Picture p(width, height, colour | 0xFF000000u);
    const u32 light = scaled(colour, 150), dark = scaled(colour, 50);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            if (x + 2 >= width || y + 2 >= height)
                p.at(x, y) = dark;
            else if (x < 2 || y < 2)
                p.at(x, y) = light;
        }
    return p;
}

Picture discPicture(u32 diameter, u32 colour)
{
    Picture p(diameter, diameter, 0);
    const double r = diameter / 2.0;
    for (u32 y = 0; y < diameter; ++y)
        for (u32 x = 0; x < diameter; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r, d2 = dx * dx + dy * dy;
            if (d2 <= r * r)
                p.at(x, y) = d2 >= (r - 1.5) * (r - 1.5) ? scaled(colour, 50) : (colour | 0xFF000000u);
        }
    return p;
}

Picture stripesPicture(u32 width, u32 rows, const std::vector<u32>& colours)
{
    Picture p(width, rows * static_cast<u32>(colours.size()));
    for (u32 y = 0; y < p.height; ++y)
        for (u32 x = 0; x < width; ++x)
            p.at(x, y) = colours[y / rows] | 0xFF000000u;
    return p;
}

}  // namespace forge
