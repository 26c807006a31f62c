// The multiplayer session, as far as it is built: a session that never
// opens, so the game plays without network.
#pragma once

// Makes GetMPlay create this subsystem's session.
void ConnectMultiplayer();
