// The spy window, the caption painter and the splash window.
#pragma once

void winShowSplash();
void winHideSplash();
void spyStart();
void spyStop();
void spySavePosition();
// Hands one log line (without CR LF) to the spy window; nothing without one.
void spyAddLine(const char* line);
