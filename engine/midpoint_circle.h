// The midpoint circle rule that the light map and the glow rings share.
#pragma once

#include "platform/types.h"

// Hands each span of a circle of radius r about (cx, cy) to
// onSpan(first, row, last) as the rule produces it: four spans a step,
// without removing repeats, so a row produced twice is handed over twice.
// Nothing for a negative radius.
template <class OnSpan>
void MidpointCircleSpans(i32 cx, i32 cy, i32 r, OnSpan onSpan)
{
    if (r < 0)
        return;
    i32 x = 0, y = r, e = 0, k = -2 * r - 2;
    while (x <= y) {
        onSpan(cx - x, cy + y, cx + x);
        onSpan(cx - x, cy - y, cx + x);
        onSpan(cx - y, cy - x, cx + y);
        onSpan(cx - y, cy + x, cx + y);
        e += 2 * x + 1;
        ++x;
        if (e > r) {
            e += k;
            k += 2;
            --y;
        }
    }
}
