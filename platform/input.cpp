// Placeholder input module until the input queues and clocks land.
#include "platform/input.h"

#include <chrono>

u8 winKeyDown[512];
u8 rndTable[256];
u32 rndIndex = 0;

namespace {
std::chrono::steady_clock::time_point clockStart = std::chrono::steady_clock::now();
}

void winStartClocks() { clockStart = std::chrono::steady_clock::now(); }

u32 winGetTimeMs()
{
    auto elapsed = std::chrono::steady_clock::now() - clockStart;
    return static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

u32 winGetTicks()
{
    auto elapsed = std::chrono::steady_clock::now() - clockStart;
    return static_cast<u32>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * 70 / 1000000000);
}

void rndSeed(u32) {}
void winInstallKeyboardHook() {}
void winRemoveKeyboardHook() {}
void winClearMouseEvents() {}
void joyClearState() {}
bool joyIsPresent(u32) { return false; }
