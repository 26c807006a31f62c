// Sets the game's framework hooks to this subsystem.
#pragma once

void ConnectFramework();
