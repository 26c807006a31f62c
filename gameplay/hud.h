// The heads-up display drawn on top of each view, straight into the back
// buffer: the panel with the player's head, lives, counters and score (or
// the network players' columns), the centre message, and the on-screen
// messages of the player record.
#pragma once

#include "platform/types.h"

// 0 with the panel fully shown, up to 90 when hidden.
extern u32 HudPanelOffset;
extern u8 HudInvincible;
// The slot of the object whose energy the boss meter shows; 0 none.
extern i32 BossHealthObject;
extern float BossHealthScale;
// Set when a boss dies, cleared when one is built; while the meter shows, the
// level exit waits for it.
extern u8 BossDefeated;
// Milliseconds; a start of 0 starts the timer at the next draw.
extern u32 LevelTimerStart;
extern u32 LevelTimerLength;
constexpr u32 kLevelStartTextSize = 128;
extern char LevelStartText[kLevelStartTextSize];

// Loads the images for the player's character and the game kind.
void InitHud();
// Lets go of the display's images, which live in the level's memory pool:
// until the next InitHud nothing of them is drawn.
void ReleaseHudImages();
void DrawHud(i32 view);
void SetHudFlag(u8 invincible);
// Shows the energy bar of the object in this slot; 0 hides it.
void SetBossHealthBar(i32 slot);
bool HasBossHealthBar();
// The boss meter's frame: 0 at the boss's energy when the bar was shown,
// growing to 69; 71 once (the bar then hides) when the energy is 0; -1
// while no bar is shown.
i32 BossMeterFrame();
void ResetLevelTimer();
void ClearMessageSlots(i32 unused);
// The first slot with this id, else the first free slot, else 0.
i32 FindMessageSlot(i32 unused, u32 id);
void ShowLevelStartMessage(i32 unused);
// Runs while the level-exit counter is at least 0x4028.
void DrawLevelExitEffect(i32 view);

// One line in the current font up to the end or a "|"; centred ignores x
// and centres it on the view (640 pixels for the whole screen). A line that
// runs past the view is logged. Returns the characters drawn.
i32 DrawHudText(const char* text, i32 x, i32 y, bool centred);
// The lines between "|"s, each the font's line height + 2 lower.
void DrawHudLines(const char* text, i32 x, i32 y, bool centred);
// Alignment 0 right-aligned at x, 2 centred on x, others left-aligned.
void DrawHudScore(i32 value, i32 x, i32 y, i32 alignment);
void DrawHudNumber(i32 hundredths, i32 x, i32 y, i32 alignment);

// The texts the two number drawers draw: "1,234,567" (at most seven digits,
// negative values as 0) and "mm:ss:hh".
constexpr u32 kHudNumberSize = 16;
void FormatHudScore(i32 value, char* out);
void FormatHudTime(i32 hundredths, char* out);
