#include "tools/forge/writers/picture.h"

#include "tools/forge/writers/painter.h"

namespace forge {

Picture panelPicture(u32 width, u32 height, u32 colour)
{
    Picture p(width, height);
    fillRect(p, 0, 0, static_cast<i32>(width), static_cast<i32>(height), colour | 0xFF000000u);
    bevelRect(p, 0, 0, static_cast<i32>(width), static_cast<i32>(height), 2, false);
    return p;
}

Picture discPicture(u32 diameter, u32 colour)
{
    Picture p(diameter, diameter);
    const double r = diameter / 2.0;
    disc(p, r, r, r, colour | 0xFF000000u);
    Picture rim(diameter, diameter);
    ring(rim, r, r, r, 1.5, colour | 0xFF000000u);
    shadeRect(rim, 0, 0, static_cast<i32>(diameter), static_cast<i32>(diameter), 50);
    drawPicture(p, rim, 0, 0);
    settleAlpha(p);
    return p;
}

Picture stripesPicture(u32 width, u32 rows, const std::vector<u32>& colours)
{
    Picture p(width, rows * static_cast<u32>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        fillRect(p, 0, static_cast<i32>(i * rows), static_cast<i32>(width), static_cast<i32>(rows), colours[i] | 0xFF000000u);
    return p;
}

}  // namespace forge
