// How the session tells the rest of the program what happened: the four
// notifications the current screen gets (a chat line 0x100FA, players changed
// 0x100FB, start this level 0x100FC, slots changed 0x100FD), the GUI
// manager's done flag, the intro movie, and the session's debugging texts.
// The front end's are filled before the platform starts; until then the four
// notifications log what they were told and the intro flag of the command
// line is cleared.
#pragma once

#include "platform/types.h"

struct SessionNotifications {
    void (*ChatText)(const char* line);
    void (*PlayersChanged)();
    void (*StartGame)(const char* levelName);
    void (*SlotsChanged)();
    void (*SetGuiDone)();       // a network game starts: the front end hands over to the level session
    void (*ClearIntroMovie)();  // a session start plays no intro movie
};

extern SessionNotifications sessionNotifications;

// The session's debugging texts (joins, leaves, host changes, results of
// starting): to the log, one line each.
extern void (*SessionDebugOutput)(const char* text);
