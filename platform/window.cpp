// Placeholder window module until the main window lands.
#include "platform/window.h"

void* winMainWnd = nullptr;
u8 winQuitFlag = 0;
u8 winAppState = 0;

void winReadIdleTimeouts() {}
void winGetFrameSize() {}
void winRegisterClasses() {}
bool winCreateMainWindow() { return true; }
void winDestroyMainWindow() {}
void winUpdate() {}
void winSetTitle(const char*) {}
void winSetCaptionImages(const u32*, u32) {}
