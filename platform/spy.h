// The spy window, the caption painter and the splash window.
#pragma once

void winShowSplash();
void winHideSplash();
void spyStart();
void spyStop();
// Whether the spy window exists, and a request that it close (shut-down).
bool spyIsOpen();
void spyClose();
void spySavePosition();
// Hands one log line (without CR LF) to the spy window; nothing without one.
void spyAddLine(const char* line);
