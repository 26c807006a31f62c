#include "objects/player_slope.h"

#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/player.h"

namespace {

constexpr i32 kSpan = 40;
constexpr i32 kLookAbove = 20;
constexpr i32 kDepthLimit = 100;

// Pixels from row y down to the first row of the span that holds a solid
// pixel, at most 99.
i32 floorDepth(i32 x, i32 y)
{
    for (i32 depth = 0; depth < kDepthLimit - 1; ++depth)
        if (IsSolidRowSpanFiltered(x, kSpan, y + depth))
            return depth;
    return kDepthLimit - 1;
}

}  // namespace

bool IsPlayerOnSlope()
{
    const Tplayer& player = LocalPlayer;
    if (player.m_linkedObject || !player.m_frame)
        return false;
    const i32 x = player.m_x / 65536;
    const i32 foot = player.m_y / 65536 + player.m_frame->origin.y - player.m_frame->ref1.y;
    const i32 here = floorDepth(x - kSpan / 2, foot - kLookAbove);
    const i32 ahead = floorDepth(player.m_speedX < 0 ? x - kSpan : x, foot - kLookAbove);
    return here != ahead;
}
