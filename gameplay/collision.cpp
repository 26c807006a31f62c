#include "gameplay/collision.h"

#include "gameplay/object_table.h"

i32 IsInsideLevelBounds(i32 x, i32 y)
{
    constexpr i64 kMarginX = i64{320} << 16;
    constexpr i64 kMarginY = i64{200} << 16;
    return x >= -kMarginX && x < LevelRightEdge + kMarginX && y >= -kMarginY && y < LevelBottomEdge + kMarginY;
}
