// Placeholder spy window and splash until they land.
#include "platform/spy.h"

void winShowSplash() {}
void winHideSplash() {}
void spyStart() {}
void spyStop() {}
void spySavePosition() {}
void spyAddLine(const char*) {}
