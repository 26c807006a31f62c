// The game's network session: four player slots, the players' colours and
// ready states, the host's list of levels with five level toggles, the
// hand-over of the host role, and the seven application messages through
// which up to four copies of the game keep one picture of the match.
//
// The host decides: it seats joining players, hands out colours, holds the
// ready states, chooses the levels and starts each one. What a peer sends is
// checked before it is used: seats and level starts count only from the
// host, and so do the colours and level toggles; a slot, colour or level out
// of range is dropped, and a colour request, a status or a ready press counts
// only from the player who holds that slot.
//
// Every copy's seats follow the session layer: a player it reports gone
// leaves his seat on every copy, at once, and a copy that becomes the host
// makes its table the session's before it goes on. Every copy keeps the
// ready presses it hears, so that a new host knows who is ready.
//
// A player who joins when every seat is taken waits in the lobby without
// one: the host shows him the seats and his lobby says that he waits. The
// first seat that frees goes to the player who has waited longest (one back
// after a crash takes his own seat once his old self is dropped), and a
// press of play made while waiting counts once he is seated. A copy without
// a seat never enters a level.
#pragma once

#include "multiplayer/mplay.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr i32 kNetLevelSlots = 5;
constexpr u32 kNetLevelNameSize = 32;

// The network levels, in the lobby's order.
extern const char* const kNetworkLevels[kNetLevelSlots];
// The local network level of that name (letter case aside), or null: a level
// name from a peer becomes the current level only as one of these.
const char* FindNetworkLevel(const char* name);

// The host's chosen levels, in the lobby's order.
struct NetLevelList {
    char names[kNetLevelSlots][kNetLevelNameSize];
    i32 count;
};

// Milliseconds of the clock that spaces the status messages; tests replace it.
extern u32 (*SessionClock)();
// When the last status message went out; it lives for the whole run.
extern u32 LastStatusSend;
// How long a status message waits for the next: one per 121 ms at most.
constexpr u32 kStatusInterval = 121;

// The seats' results as a board reads them: for the level under way each
// player's time, film cans and whether he has finished it, and his totals
// over the levels of the match he finished.
struct MatchStandings {
    QMPlaySlot slots[4];
    i32 localSlot;
    bool host;
};

class QMPlay : public Mplay {
public:
    QMPlay();
    ~QMPlay() override;

    void ResetSlots();
    void Start() override;
    void Leave() override;
    void ReceiveMessages() override;
    void SendPosition() override;
    // The level's results are the session's: the heads-up display counts the
    // film cans here and the boards read them. A film can taken after the
    // level was finished counts for nothing.
    void TakeFilmCan() override;
    // The local player's result for the level under way becomes final: he is
    // finished, his level-done count rises by 1 and his time and film cans
    // join his match totals, once per level, and the others are told.
    void FinishLevel() override;
    // What the boards show: the seats as they stand, copied.
    MatchStandings Standings() const;
    void RequestColour(i32 colour);
    void SetReady(u8 ready);
    void StartNextLevel();
    // Takes the list (replacing any earlier one) and clears every slot's totals.
    void SetLevelList(NetLevelList* list);
    void SendSlots();
    void SendChat(const char* text);
    void AddPlayer(const u8* message, u32 size);
    void RemovePlayer(const u8* message, u32 size);
    virtual void HandleSystemMessage(const u8* message, u32 size, DPID from, DPID to);
    virtual void HandleAppMessage(const u8* message, u32 size, DPID from, DPID to);

    std::unique_ptr<NetLevelList> m_levelList;
    i32 m_levelIndex = 0;
    DPID m_hostId = 0;
    DPID m_localId = 0;
    char m_localName[64] = {};
    u8 m_levelToggles[kNetLevelSlots] = {};
    // A level has started in this run: a player seated from now on sits out
    // the level under way.
    bool m_levelStarted = false;

private:
    // A press of play made while every seat was another's.
    u8 m_readyWhenSeated = 0;
    // This copy's player has been told that he waits for a seat.
    bool m_toldWaiting = false;
    // What the seats have seen, as one count of joins and vacated seats: a
    // new host seats a player it never heard seated where the old host
    // would have put him, in a seat that was free when he joined.
    u32 m_seatEvents = 0;
    u32 m_vacatedAt[4] = {};
    // Who last held each seat, for a new host to know the old host's seat
    // after its departure has already vacated it.
    DPID m_lastHeldBy[4] = {};
    std::map<DPID, u32> m_joinedAt;

    void sendToAll(const std::vector<u8>& message, bool guaranteed);
    void sendTo(DPID to, const std::vector<u8>& message);
    void fetchSlotName(i32 slot, DPID id);
    std::vector<u8> colourTableMessage() const;
    void sendColourTable();
    bool colourHeld(i32 colour) const;
    void giveColour(i32 slot, i32 colour);
    bool everyoneReady() const;
    void startGame();
    void startIfEveryoneReady();
    i32 seatOf(DPID id) const;
    i32 firstFreeSeat() const;
    void keepWaiting(DPID id, const std::string& name);
    bool seatWaitingPlayers();
    void noteWaiting();
    void pressAgainOnceSeated();
    void seatNew(i32 slot, DPID id);
    void seatPlayer(i32 slot, DPID id);
    void takeSeat(i32 slot, DPID id);
    void takeLocalSeat(i32 slot);
    void unseat(QMPlaySlot& s);
    bool unseatPlayer(DPID id);
    void takeOverAsHost();
    i32 seatFreeAtJoin(DPID id) const;
    DPID hostInOrder() const;
    void levelStarts();
    void resetSlotsForLevel();
    void chat(const char* line);
    void onChat(const u8* message, DPID from);
    void onSlotAssignment(const u8* message, DPID from);
    void onColourRequest(const u8* message, DPID from);
    void onColourTable(const u8* message, DPID from);
    void onStartLevel(const u8* message, DPID from);
    void onStatus(const u8* message, DPID from);
    void onReady(const u8* message, DPID from);
};

// GetMPlay's object as the game's session; null when it is not one (a test's
// stand-in).
QMPlay* GetQMPlay();

// What the game asks of this subsystem: GetMPlay's session is a QMPlay, and
// the game loop runs the engine's own network routines.
MultiplayerServices SessionServices();
