// The heads-up display drawn on top of each view, and the on-screen
// messages of the player record.
#pragma once

#include "platform/types.h"

void InitHud();
void DrawHud(i32 view);
void SetHudFlag(u8 invincible);
// Shows the energy bar of the object in this slot; 0 hides it.
void SetBossHealthBar(i32 slot);
bool HasBossHealthBar();
void ResetLevelTimer();
void ClearMessageSlots(i32 unused);
// The first slot with this id, else the first free slot, else 0.
i32 FindMessageSlot(i32 unused, u32 id);
void ShowLevelStartMessage(i32 unused);
void DrawLevelExitEffect(i32 view);
