// Stand-ins for services that are still being written; see the header.
#include "gameplay/pending_services.h"

void ClearScreens() {}

void SetPlayerStartTag(i32) {}
i32 RememberedMusicVolume = 64;
