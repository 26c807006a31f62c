// Placeholder spy window and splash until they land.
#include "platform/spy.h"

void winShowSplash() {}
void winHideSplash() {}
void spyStart() {}
void spyStop() {}
bool spyIsOpen() { return false; }
void spyClose() {}
void spySavePosition() {}
void spyAddLine(const char*) {}
