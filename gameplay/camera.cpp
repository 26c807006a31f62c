#include "gameplay/camera.h"

#include "engine/display.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/stored_sums.h"
#include "platform/input.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr i32 kPixel = 0x10000;
constexpr i32 kLookAheadSpeed = 0x8000;  // half a pixel per tick starts a look-ahead
constexpr i32 kExitGlideTicks = 64;

// Held to low..high, where high wins over low; a level narrower or lower
// than the view gives a negative high, and the level's left or top edge
// wins then.
i32 clampToLevel(i64 value, i64 low, i64 high)
{
    return static_cast<i32>(std::max<i64>(0, std::min(std::max(value, low), high)));
}

// The offset the view leads the player by, eased toward the one his speed
// and held direction ask for.
void stepLookAhead(Tplayer& p)
{
    const i32 speed = p.m_speedX;
    const i32 held = p.m_inputX;
    i32 target = 0;
    i32 rate = kPixel;
    if (speed > kLookAheadSpeed) {
        if (held > 0) {
            target = speed;
            if (p.CameraLookAhead < 0)
                rate = 2 * kPixel;
        } else {
            rate = p.m_facing >= 0 ? 2 * kPixel : 4 * kPixel;
        }
    } else if (speed < -kLookAheadSpeed) {
        if (held < 0) {
            target = speed;
            if (p.CameraLookAhead > 0)
                rate = 2 * kPixel;
        } else {
            rate = p.m_facing <= 0 ? 2 * kPixel : 4 * kPixel;
        }
    }
    if (p.CameraLookAhead == 0 && std::abs(i64{target}) < 2 * i64{rate})
        target = 0;
    if (p.CameraLookAhead < target)
        p.CameraLookAhead = static_cast<i32>(std::min<i64>(i64{p.CameraLookAhead} + rate, target));
    else if (p.CameraLookAhead > target)
        p.CameraLookAhead = static_cast<i32>(std::max<i64>(i64{p.CameraLookAhead} - rate, target));
}

void stepShake(Tplayer& p)
{
    if (p.ShakeTicks < 0 && p.m_lookOffset != 0)
        return;  // a held shake waits while the player looks up or down
    if (p.ShakeTicks > 0)
        --p.ShakeTicks;
    else if (p.ShakeTicks < 0)
        ++p.ShakeTicks;
    if (p.ShakeTicks == 0) {
        p.ShakeX = 0;
        p.ShakeY = 0;
        return;
    }
    const u32 r1 = rndDraw();
    const u32 r2 = rndDraw();
    p.ShakeX = static_cast<i32>((r1 & 0x7fff) * 4);
    p.ShakeY = static_cast<i32>(i64{r2 & 0x7fff} * 4 * p.ShakeTicks);
}

// The glide to the player while the level is being left.
void followLevelExit(Tplayer& p, i64 maxX, i64 maxY, i64 halfW, i64 halfH)
{
    const i64 targetX = i64{p.m_x} - halfW;
    const i64 targetY = i64{p.m_y} - halfH;
    i64 x = targetX;
    i64 y = targetY;
    if (LevelExitCounter < kExitGlideTicks) {
        x = p.CameraX + (targetX - p.CameraX) / 4;
        y = p.CameraY + (targetY - p.CameraY) / 4;
    }
    p.CameraX = clampToLevel(x, 0, maxX);
    p.CameraY = clampToLevel(y, 0, maxY);
}

}  // namespace

void UpdateCamera(i32)
{
    Tplayer& p = LocalPlayer;
    const i64 halfW = i64{ViewportWidth / 2} * kPixel;
    const i64 halfH = i64{ViewportHeight / 2} * kPixel;
    const i64 maxX = i64{LevelRightEdge} - i64{ViewportWidth} * kPixel;
    const i64 maxY = i64{LevelBottomEdge} - i64{ViewportHeight} * kPixel;
    if (LevelExitState) {
        followLevelExit(p, maxX, maxY, halfW, halfH);
        return;
    }
    stepLookAhead(p);
    stepShake(p);

    i64 x = i64{p.m_x} - halfW + p.CameraLookAhead + p.ShakeX;
    if (p.m_leftLimit == 0) {
        x = clampToLevel(x, 0, maxX);
    } else {
        // The camera's left bound rises to the no-return line a pixel a tick.
        i64 limit = std::min<i64>(p.m_cameraLeftLimit, maxX);
        limit = limit < i64{p.m_leftLimit} - kPixel ? limit + kPixel : p.m_leftLimit;
        p.m_cameraLeftLimit = static_cast<i32>(limit);
        x = clampToLevel(x, limit, maxX);
    }
    const i64 y = clampToLevel(i64{p.m_y} + (i64{p.m_lookOffset} - ViewportHeight / 2) * kPixel + p.ShakeY, 0, maxY);

    if (p.CameraSnapTicks == 0) {
        p.CameraX = static_cast<i32>(p.CameraSmoothX / 2 + x / 2);
        p.CameraY = static_cast<i32>(p.CameraSmoothY / 2 + y / 2);
    } else {
        p.CameraX = static_cast<i32>(x);
        p.CameraY = static_cast<i32>(y);
        StepWrapped(p.CameraSnapTicks, -1);
    }
    p.CameraSmoothX = p.CameraX;
    p.CameraSmoothY = p.CameraY;
}
