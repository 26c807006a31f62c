// What the game uses of the multiplayer session. The multiplayer subsystem
// derives its session from QMPlay and installs a maker for it at start-up;
// until then GetMPlay makes the plain QMPlay, a session that never opens.
#pragma once

#include "platform/types.h"

// One player's record in the session.
struct QMPlaySlot {
    u32 levelDone;   // raised by 1 when the player completes a level
    u32 inUse;
    u32 finished;    // the heads-up display shows the finished marker
    u32 items;       // the player's film cans
    u32 time;        // the race time in hundredths of a second
    i32 colour;      // -1 none, 0 red, 1 green, 2 yellow, 3 blue
    char name[20];
};

class QMPlay {
public:
    virtual ~QMPlay() = default;
    // Acts on "-lobby" and "-host" of the command line.
    virtual void Start() {}
    // While in a session: receives and dispatches every pending message.
    virtual void ReceiveMessages() {}
    // Sends the local player's position and status, at most every 120 ms.
    virtual void SendPosition() {}
    // Leaves the session and deletes the session object; the next GetMPlay
    // makes a new one.
    virtual void Leave();

    u32 m_inSession = 0;  // non-zero while a session is open
    i32 m_localSlot = -1; // the local player's slot, -1 when none
    QMPlaySlot m_slots[4] = {};
};

// The one session object, made on first use; never null.
QMPlay* GetMPlay();

// Makes the session object for GetMPlay (the multiplayer subsystem's hook).
extern QMPlay* (*MakeMPlay)();
