// What the game uses of the network session: the in-session flag, the local
// player's slot, the four player slots and the session's four calls. The
// multiplayer subsystem's session (QMPlay, over its wrapper Mplay) derives
// from MultiplayerSession, and its maker is filled into the services before
// the platform starts; until then GetMPlay makes the plain one, a session
// that never opens.
#pragma once

#include "platform/types.h"

class GameObject;

// One player's record in the session.
struct QMPlaySlot {
    u32 id;          // the player's id in the session; 0 for none
    i32 x, y;        // the player's position, 16.16 pixels, from his status messages
    u32 levelDone;   // raised by 1 when the player completes a level
    u32 inUse;
    u32 finished;    // the heads-up display shows the finished marker
    u32 items;       // the player's film cans in the current level
    u32 time;        // the race time in hundredths of a second
    u32 totalTime;   // over the match
    u32 totalItems;  // over the match
    i32 colour;      // -1 none, 0 red, 1 green, 2 yellow, 3 blue
    char name[20];
    u8 ready;        // pressed ready in the lobby; every copy keeps what it hears
    u8 sitsOut;      // seated while a level was under way: takes part from the next level on
};

// The player plays the current level: the heads-up display shows him and the
// boards rank him.
inline bool TakesPart(const QMPlaySlot& slot) { return slot.inUse && !slot.sitsOut; }

class MultiplayerSession {
public:
    virtual ~MultiplayerSession() = default;
    // Acts on "-lobby" and "-host" of the command line.
    virtual void Start() {}
    // While in a session: receives and dispatches every pending message.
    virtual void ReceiveMessages() {}
    // Sends the local player's position and status, at most every 120 ms.
    virtual void SendPosition() {}
    // The local player took a film can in the level under way.
    virtual void TakeFilmCan() {}
    // The local player completed the level under way: his time and film cans
    // for it are final and count into the match's totals, once.
    virtual void FinishLevel() {}
    // Leaves the session and deletes the session object; the next GetMPlay
    // makes a new one.
    virtual void Leave();

    u32 m_inSession = 0;  // non-zero while a session is open
    i32 m_localSlot = -1; // the local player's slot, -1 when none
    QMPlaySlot m_slots[4] = {};
};

// The one session object, made on first use; never null.
MultiplayerSession* GetMPlay();

// One front-end pass's share of the session: its messages are received
// and, while a match is played (on the boards between its levels), the
// local player's status is sent, so that the others learn how he stands.
void PumpSession(bool sendStatus);

// Creates a remote player for every other seated player with a colour, from
// "internet\" + the colour letter + the character of the level's world.
void SpawnNetPlayerSprites();

// The engine's own network game (a dedicated server and its clients), apart
// from the session above. It runs only while NetGameMode is above 0, which no
// code sets: 1 is the server side.
extern i32 NetGameMode;
extern i32 IsNetClient;  // 1 by default
extern i32 GameMode;     // the game mode word; 0 and 1 are the normal game

// What the game asks of the multiplayer subsystem, filled before the
// platform starts: the session object for GetMPlay, and the engine's network
// game. The game loop runs the server or the client after each pass's
// network session, and the step each tick, all only while NetGameMode is
// above 0. Until then the session is the plain one and the rest do nothing.
struct MultiplayerServices {
    MultiplayerSession* (*MakeSession)() = [] { return new MultiplayerSession; };
    void (*ServerDo)() = [] {};
    void (*ClientDo)() = [] {};
    void (*NetStep)() = [] {};
};
extern MultiplayerServices multiplayerServices;
