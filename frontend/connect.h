// Sets the game's front-end hooks, the network session's notifications and
// the display's questions to this subsystem.
#pragma once

void ConnectFrontEnd();
