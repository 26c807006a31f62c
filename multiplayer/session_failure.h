// What the player is told when the network game does not start: that the
// session could not be hosted or joined, and why, in a message box, as the
// other network failures are told.
#pragma once

#include "multiplayer/mplay.h"

// The reason for a result of hosting or joining, in a player's words.
const char* SessionFailureReason(HRESULT result);

// Logs the failure and shows it to the player.
void ReportSessionFailure(bool hosting, HRESULT result);
