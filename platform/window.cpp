// Placeholder window module until the main window lands.
#include "platform/window.h"

void* winMainWnd = nullptr;
u8 winQuitFlag = 0;
u8 winAppState = 0;
i32 winFrameWidth = 0;
i32 winFrameHeight = 0;

bool winGetFrameState(WinFrameState*) { return false; }

void winReadIdleTimeouts() {}
void winGetFrameSize() {}
void winRegisterClasses() {}
bool winCreateMainWindow() { return true; }
void winDestroyMainWindow() {}
void winUpdate() {}

namespace {
intptr_t defaultWindowProc(void*, u32, uintptr_t, intptr_t) { return 0; }
}  // namespace

WinWindowProc winSubclassMainWindow(WinWindowProc) { return defaultWindowProc; }
void winShowCursor(bool) {}
