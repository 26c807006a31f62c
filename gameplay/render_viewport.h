// Drawing one view of play into the locked back buffer, and the lines
// between split-screen views.
//
// The local player's view rectangle holds the view's base origin on the
// screen (m_viewLeft, m_viewTop), laid out with the viewports, and the
// drawing origin derived from it for each frame (m_viewRight, m_viewBottom),
// which the light map reads.
#pragma once

#include "platform/types.h"

// Draws the view of the local player (view 0): tile layers with their
// sprites, water, light map and heads-up display, or the level-exit effect.
void RenderViewport(i32 view);
// With several views: a 4-pixel vertical stripe down the middle (side by
// side, or more than two views) and two lines under the upper view (one
// above the other, or more than two views), in colour 0.
void DrawViewportDivider();
// Sets both origins of the local player's view (the display's layout calls it).
void SetLocalViewOrigin(i32 x, i32 y);
