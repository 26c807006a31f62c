#include "objects/remote_player.h"

void AIRemotePlayer(i32) {}
