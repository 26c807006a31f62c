/*
 * Scans down for the first solid row beneath a point, and calls the ground sloped when two such
 * scans from the same height stop at different depths.
 */
#include "gameplay/player_slope.h"

#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/player.h"

i32 FloorDepth(i32 x, i32 y, i32 rows)
{
    i32 depth = 0;
    while (depth < rows && !IsSolidRowSpanFiltered(x, 40, y + depth))
        ++depth;
    return depth;
}

bool IsPlayerOnSlope()
{
    const Tplayer& p = LocalPlayer;
    if (p.m_linkedObject != 0 || !p.m_frame)
        return false;
    const i32 x = p.m_x >> 16;
    const i32 foot = (p.m_y >> 16) + p.m_frame->origin.y - p.m_frame->ref1.y;
    const i32 under = FloorDepth(x - 20, foot - 20);
    // Standing still also takes the right-hand span.
    const i32 ahead = FloorDepth(p.m_speedX < 0 ? x - 40 : x, foot - 20);
    return under != ahead;
}
