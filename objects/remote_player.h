// Another network player, shown in the level where his status messages say
// he is, with the animation and colour of his base object. It has no
// behaviour of its own: no collision, no contact, no state.
#pragma once

#include "gameplay/game_object.h"

class CRemotePlayer : public GameObject {
public:
    const char* GetClassName() const override { return "CRemotePlayer"; }

    u32 m_slotNumber = 0;  // the session slot whose player this shows (not stored)
    bool m_logged = false;  // the place below has been logged
    i32 m_loggedX = 0, m_loggedY = 0;  // whole pixels
};

void AIRemotePlayer(i32 index);

// Creates the object from the named base object at (x, y) in 16.16 pixels;
// null, after "Cannot create RemotePlayer %s", when there is no such base
// object, and null when the table is full.
GameObject* CreateRemotePlayer(const char* baseName, u32 param, u32 unused, i32 x, i32 y);
void SetRemotePlayerSlot(GameObject* object, u32 slot);

// The "RemotePlayer x=%d, y=%d" log line, off unless asked for (the
// environment variable MIRTHWICK_LOG_REMOTE_PLAYERS, where others' positions
// are to be followed: a test of network play), and then only when the place
// changes: it would otherwise fill the log with a line per remote player per
// tick.
extern bool LogRemotePlayers;
