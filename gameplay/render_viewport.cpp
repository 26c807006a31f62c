#include "gameplay/render_viewport.h"

#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/light_map.h"
#include "engine/water.h"
#include "gameplay/display_registry.h"
#include "gameplay/display_switches.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"
#include "platform/video.h"
#include "platform/window.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr i32 kExitEffectDone = 0x8000;
constexpr i32 kStripeWidth = 4;

u32 bytesPerPixel()
{
    return vidBitsPerPixel == 8 ? 1 : 2;
}

// What the level's part of a view (its layers, water and light) is drawn
// from while the game is held: the level's state, which only a tick
// changes (counted by GameTicks), the hold, the display's switches, where
// the view lies in the back buffer, and the local player's record but for
// what the heads-up display keeps in it (its clock and messages), which it
// counts on while the game is held.
struct LevelInputs {
    u32 gameTicks = 0;
    u8 paused = 0, appState = 0;
    i32 exitCounter = 0, waterLine = 0;
    u8 waterVisible = 0;
    u32 width = 0, height = 0, bpp = 0, pixelFormat = 0;
    i32 pitch = 0;
    std::ptrdiff_t offset = 0;
    u8 switches[5] = {};
    std::array<u8, sizeof(Tplayer)> player{};
    bool operator==(const LevelInputs&) const = default;
};

LevelInputs levelInputs(const u8* backBuffer)
{
    LevelInputs in;
    in.gameTicks = GameTicks;
    in.paused = GamePaused;
    in.appState = winAppState;
    in.exitCounter = LevelExitCounter;
    in.waterLine = WaterLine;
    in.waterVisible = WaterVisible;
    in.width = vidGameWidth;
    in.height = vidGameHeight;
    in.bpp = vidBitsPerPixel;
    in.pixelFormat = vidPixelFormat.code;
    in.pitch = vidPitch;
    in.offset = vidPixels - backBuffer;
    const u8 switches[] = {UseMmx, HardwareAcceleration, AmbientLighting, TexturedBackground, LowDetail};
    std::memcpy(in.switches, switches, sizeof in.switches);
    // The record's bytes as they are: any field the level's part reads is
    // among them.
    const Tplayer& p = LocalPlayer;
    const auto* record = reinterpret_cast<const u8*>(&p);
    std::copy_n(record, sizeof(Tplayer), in.player.begin());
    const auto blank = [&](const auto& field) {
        const auto at = reinterpret_cast<const u8*>(&field) - record;
        std::fill_n(in.player.begin() + at, sizeof field, u8{0});
    };
    blank(p.m_hudClock);
    blank(p.m_messages);
    return in;
}

// The level's part of the view as last drawn while the game was held, and
// what it was drawn from.
struct HeldLevel {
    std::optional<LevelInputs> from;
    std::vector<u8> rows;
};
HeldLevel heldLevel;

size_t viewRowBytes()
{
    return size_t{vidGameWidth} * bytesPerPixel();
}

void keepLevel(HeldLevel& held)
{
    const size_t rowBytes = viewRowBytes();
    held.rows.resize(rowBytes * vidGameHeight);
    for (u32 y = 0; y < vidGameHeight; ++y)
        std::memcpy(held.rows.data() + rowBytes * y, vidPixels + static_cast<ptrdiff_t>(y) * vidPitch, rowBytes);
}

void putLevelBack(const HeldLevel& held)
{
    const size_t rowBytes = viewRowBytes();
    for (u32 y = 0; y < vidGameHeight; ++y)
        std::memcpy(vidPixels + static_cast<ptrdiff_t>(y) * vidPitch, held.rows.data() + rowBytes * y, rowBytes);
}

// The level's part of the view; while the game is held and it would come
// out as it did last, the copy kept of it instead.
void drawLevel(i32 view, const ViewRect& rect, const u8* backBuffer)
{
    const Tplayer& p = LocalPlayer;
    const bool held = (GamePaused || winAppState != 0) && !GetMPlay()->m_inSession && NetGameMode == 0;
    std::optional<LevelInputs> inputs;
    if (held) {
        inputs = levelInputs(backBuffer);
        if (heldLevel.from == inputs) {
            putLevelBack(heldLevel);
            return;
        }
    }
    heldLevel.from.reset();
    SetLayerScroll(p.CameraX, p.CameraY);
    DrawLayers(view, rect);
    if (WaterLine != kNoWater && WaterVisible)
        DrawWater(view);
    DrawLightMap(view);
    if (held) {
        keepLevel(heldLevel);
        heldLevel.from = inputs;
    }
}

void drawView(i32 view, const ViewRect& rect, const u8* backBuffer)
{
    if (LevelExitCounter < kExitEffectDone) {
        drawLevel(view, rect, backBuffer);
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
    drawView(view, {x, y, x + ViewportWidth, y + ViewportHeight}, pixels);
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
