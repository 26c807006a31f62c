#include "gameplay/render_viewport.h"

#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/light_map.h"
#include "engine/water.h"
#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "platform/video.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr i32 kExitEffectDone = 0x8000;
constexpr i32 kStripeWidth = 4;

u32 bytesPerPixel()
{
    return vidBitsPerPixel == 8 ? 1 : 2;
}

void drawView(i32 view, const ViewRect& rect)
{
    const Tplayer& p = LocalPlayer;
    if (LevelExitCounter < kExitEffectDone) {
        SetLayerScroll(p.CameraX, p.CameraY);
        DrawLayers(view, rect);
        if (WaterLine != kNoWater && WaterVisible)
            DrawWater(view);
        DrawLightMap(view);
        DrawHud(view);
    }
    if (LevelExitCounter)
        DrawLevelExitEffect(view);
}

}  // namespace

void RenderViewport(i32 view)
{
    u8* const pixels = vidPixels;
    const u32 width = vidGameWidth;
    const u32 height = vidGameHeight;
    SetBlitters(static_cast<i32>(vidBitsPerPixel));
    Tplayer& p = LocalPlayer;
    const i32 x = p.m_viewLeft;
    const i32 y = p.m_viewTop;
    // A view that does not lie on the screen (an origin from a stored record)
    // is cut to it; one wholly outside draws nothing.
    const i64 drawnWidth = std::min<i64>(ViewportWidth, i64{width} - x);
    const i64 drawnHeight = std::min<i64>(ViewportHeight, i64{height} - y);
    if (!pixels || x < 0 || y < 0 || drawnWidth <= 0 || drawnHeight <= 0)
        return;
    vidPixels = pixels + static_cast<size_t>(y) * static_cast<size_t>(vidPitch) + static_cast<size_t>(x) * bytesPerPixel();
    vidGameWidth = static_cast<u32>(drawnWidth);
    vidGameHeight = static_cast<u32>(drawnHeight);
    p.m_viewRight = x;
    p.m_viewBottom = y;
    drawView(view, {x, y, x + ViewportWidth, y + ViewportHeight});
    vidPixels = pixels;
    vidGameWidth = width;
    vidGameHeight = height;
}

void DrawViewportDivider()
{
    if (ViewportCount <= 1 || !vidPixels)
        return;
    const u32 bpp = bytesPerPixel();
    const bool stripe = ViewportCount > 2 || SplitOrientation != 0;
    const bool lines = ViewportCount > 2 || SplitOrientation == 0;
    if (stripe && vidGameWidth >= kStripeWidth) {
        const u32 left = vidGameWidth / 2 - 2;
        for (u32 row = 0; row < vidGameHeight; ++row)
            std::memset(vidPixels + size_t{row} * static_cast<size_t>(vidPitch) + left * bpp, 0, kStripeWidth * bpp);
    }
    if (lines)
        for (i64 row = ViewportHeight; row <= i64{ViewportHeight} + 1; ++row)
            if (row >= 0 && row < vidGameHeight)
                std::memset(vidPixels + static_cast<size_t>(row) * static_cast<size_t>(vidPitch), 0, vidGameWidth * bpp);
}

void SetLocalViewOrigin(i32 x, i32 y)
{
    LocalPlayer.m_viewLeft = LocalPlayer.m_viewRight = x;
    LocalPlayer.m_viewTop = LocalPlayer.m_viewBottom = y;
}
