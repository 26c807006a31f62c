// Placeholder until the heads-up display lands: nothing is drawn.
#include "gameplay/hud.h"

void InitHud() {}
void DrawHud(i32) {}
void SetHudFlag(u8) {}
void SetBossHealthBar(i32) {}
bool HasBossHealthBar()
{
    return false;
}
void ResetLevelTimer() {}
void ClearMessageSlots(i32) {}
i32 FindMessageSlot(i32, u32)
{
    return 0;
}
void ShowLevelStartMessage(i32) {}
void DrawLevelExitEffect(i32) {}
