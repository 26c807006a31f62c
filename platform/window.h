// The main window, its menu table and the message pump.
#pragma once

#include "platform/types.h"

extern void* winMainWnd;
extern u8 winQuitFlag;
extern u8 winAppState;

void winReadIdleTimeouts();
void winGetFrameSize();
void winRegisterClasses();
// Creates the main window; false when it cannot be created.
bool winCreateMainWindow();
void winDestroyMainWindow();
void winUpdate();
// Sets the window text and repaints the caption.
void winSetTitle(const char* text);
// Replaces the caption's image strip: 32 rows of `width` 32-bit pixels;
// null or 0 removes it.
void winSetCaptionImages(const u32* pixels, u32 width);
