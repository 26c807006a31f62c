#include "multiplayer/qmplay.h"

#include "engine/ascii_case.h"
#include "engine/little_endian.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/level_session.h"
#include "gameplay/player.h"
#include "host/launch_settings.h"
#include "multiplayer/qmplay_messages.h"
#include "multiplayer/session_failure.h"
#include "multiplayer/session_notify.h"
#include "multiplayer/text_fields.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

const char* const kNetworkLevels[kNetLevelSlots] = {"ndininga", "ndomesa", "nkitcha", "nbowelsa", "nshipa"};

u32 (*SessionClock)() = winGetTimeMs;
u32 LastStatusSend = 0;

namespace {

constexpr u32 kSlotNameSize = 20;
constexpr u32 kEnumCapacity = 10;
// A level's time is kept modulo this many hundredths of a second.
constexpr u32 kLevelTimeLimit = 600000;

bool commandLineHas(const char* option)
{
    if (!winCommandLine)
        return false;
    return lowerAscii(winCommandLine).find(option) != std::string::npos;
}

bool validSlot(u32 slot) { return slot < 4; }

// No real player's status holds a level time of the limit or more, or more
// over a match than its five levels at most can take.
bool plausibleTimes(const PlayerStatus& p)
{
    return p.time < kLevelTimeLimit && p.totalTime < u64{kNetLevelSlots} * kLevelTimeLimit;
}

// Nor does anyone hold more film cans than the level's world has (over a
// match, five times as many). A count beyond that is cut to it; where the
// data gives the world no film cans, the count is taken as it comes.
u32 boundedCans(u32 count, u32 levels)
{
    if (LevelFilmCanTotal <= 0)
        return count;
    return static_cast<u32>(std::min<u64>(count, u64{levels} * static_cast<u64>(LevelFilmCanTotal)));
}

// Nobody holds the seat: its holder, his place and his presses go.
void clearSeat(QMPlaySlot& s)
{
    s.id = 0;
    s.x = s.y = 0;
    s.inUse = 0;
    s.finished = 1;
    s.ready = 0;
    s.sitsOut = 0;
}

}  // namespace

const char* FindNetworkLevel(const char* name)
{
    for (const char* level : kNetworkLevels)
        if (equalsIgnoringCase(level, name))
            return level;
    return nullptr;
}

QMPlay::QMPlay() { ResetSlots(); }

QMPlay::~QMPlay() = default;

void QMPlay::ResetSlots()
{
    for (QMPlaySlot& s : m_slots) {
        clearSeat(s);
        s.levelDone = 0;
        s.items = 0;
        s.time = 0;
        s.colour = -1;
    }
    m_seatEvents = 0;
    m_readyWhenSeated = 0;
    m_toldWaiting = false;
    std::memset(m_vacatedAt, 0, sizeof m_vacatedAt);
    std::memset(m_lastHeldBy, 0, sizeof m_lastHeldBy);
    m_joinedAt.clear();
    m_hostId = m_localId = m_joinedHostId = 0;
    m_localSlot = -1;
    const std::string user = host::playerName();
    CopyTextField(m_localName, sizeof m_localName, user.empty() ? "UNKNOWN PLAYER" : user.c_str());
}

void QMPlay::sendToAll(const std::vector<u8>& message, bool guaranteed)
{
    if (m_inSession)
        Send(m_localId, DPID_ALLPLAYERS, guaranteed ? u32{DPSEND_GUARANTEED} : 0u, message.data(),
             static_cast<u32>(message.size()));
}

void QMPlay::sendTo(DPID to, const std::vector<u8>& message)
{
    if (m_inSession)
        Send(m_localId, to, DPSEND_GUARANTEED, message.data(), static_cast<u32>(message.size()));
}

void QMPlay::chat(const char* line)
{
    if (sessionNotifications.ChatText)
        sessionNotifications.ChatText(line);
}

// The slot's name is the player's short name cut to 19 characters; a longer
// name no longer leaves the slot with the name it had before.
void QMPlay::fetchSlotName(i32 slot, DPID id)
{
    char name[64] = {};
    u32 size = sizeof name;
    if (GetPlayerName(id, name, &size) == DP_OK)
        CopyTextField(m_slots[slot].name, kSlotNameSize, PrintableField(name, sizeof name).c_str());
}

void QMPlay::Start()
{
    ResetSlots();
    if (!commandLineHas("-lobby"))
        return;
    sessionNotifications.ClearIntroMovie();
    HRESULT r = ConnectFromLobby(&m_localId, m_localName, sizeof m_localName);
    const std::optional<host::LaunchSettings> launch = host::readLaunchSettings();
    bool hosting = launch && launch->createSession;
    if (r == DPERR_NOTLOBBIED) {
        char address[2] = {};
        CreateDirectPlay();
        InitConnection(host::NetProvider::TcpIp, address);
        hosting = commandLineHas("-host");
        if (hosting) {
            r = HostSession("testsession", m_localName, &m_localId, 4);
            if (r == DP_OK)
                SessionDebugOutput("host session OK\n");
        } else {
            SessionListEntry list[kEnumCapacity] = {};
            EnumSessions(list, kEnumCapacity, DPENUMSESSIONS_ASYNC);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            EnumSessions(list, kEnumCapacity, DPENUMSESSIONS_ASYNC);
            // With no game to spare, a full one is joined all the same: its
            // host's refusal tells the player that the game is full.
            host::NetGuid instance = list[0].instance;
            if (instance == host::NetGuid{})
                instance = FullSessionFound("");
            r = JoinSession(instance, m_localName, &m_localId);
            SessionDebugOutput(r == DP_OK ? "join session OK\n" : "join session FAILED\n");
        }
    }
    if (r != DP_OK)
        ReportSessionFailure(hosting, r);
    if (m_host && m_inSession) {
        m_localSlot = 0;
        QMPlaySlot& s = m_slots[0];
        s.id = m_localId;
        s.x = s.y = 0;
        s.levelDone = 0;
        s.inUse = 1;
        s.finished = 0;
        s.colour = -1;
        CopyTextField(s.name, kSlotNameSize, m_localName);
        m_hostId = m_localId;
    }
}

void QMPlay::Leave()
{
    SetLobbyProperty(2);
    if (LeaveSession(m_localId) == DP_OK)
        SessionDebugOutput("Leave session OK\n");
    ReleaseDirectPlay();
    MultiplayerSession::Leave();
}

void QMPlay::ReceiveMessages()
{
    if (!m_inSession)
        return;
    u32 n = 0;
    if (GetMessageCount(m_localId, &n) != DP_OK)
        return;
    while (n > 0) {
        DPID from = 0, to = 0;
        const u8* data = nullptr;
        u32 size = 0;
        const HRESULT r = Receive(&from, &to, DPRECEIVE_ALL, &data, &size);
        if (r == DPERR_BUFFERTOOSMALL)
            continue;
        if (r != DP_OK)
            return;
        if (from == DPID_SYSMSG)
            HandleSystemMessage(data, size, from, to);
        else
            HandleAppMessage(data, size, from, to);
        --n;
    }
}

void QMPlay::SendPosition()
{
    const u32 now = SessionClock();
    if (now - LastStatusSend < kStatusInterval)
        return;
    LastStatusSend = now;
    if (!validSlot(static_cast<u32>(m_localSlot)))
        return;
    // The items are the level's film cans, as the heads-up display keeps them
    // in the local slot: the count the boards rank by and credit in the time.
    const QMPlaySlot& s = m_slots[m_localSlot];
    PlayerStatus status{LocalPlayer.m_x, LocalPlayer.m_y, static_cast<u32>(m_localSlot), s.items, s.time,
                        s.levelDone, s.finished, s.totalTime, s.totalItems};
    sendToAll(EncodeMessage(status), false);
}

std::vector<u8> QMPlay::colourTableMessage() const
{
    ColourTable table{};
    std::memcpy(table.levelToggles, m_levelToggles, sizeof m_levelToggles);
    for (int i = 0; i < 4; ++i)
        table.colours[i] = m_slots[i].colour;
    return EncodeMessage(table);
}

// The table goes guaranteed: in the lobby nothing follows a lost one, and a
// player would see the colours and levels of the moment before it for good.
// Its bytes are the same either way.
void QMPlay::sendColourTable() { sendToAll(colourTableMessage(), true); }

void QMPlay::SendSlots() { sendColourTable(); }

void QMPlay::RequestColour(i32 colour)
{
    if (!validSlot(static_cast<u32>(m_localSlot)) || m_slots[m_localSlot].colour != -1 || colour < 0 || colour > 3)
        return;
    if (!m_host) {
        sendToAll(EncodeMessage(ColourRequest{static_cast<u32>(m_localSlot), static_cast<u32>(colour)}), true);
        return;
    }
    if (!colourHeld(colour))
        giveColour(m_localSlot, colour);
    sendColourTable();
    sessionNotifications.SlotsChanged();
}

// A colour is held by a seated player. A vacated seat keeps its colour for
// the next player seated there only until someone else takes it: the lobby
// shows it free, and so it is.
bool QMPlay::colourHeld(i32 colour) const
{
    for (const QMPlaySlot& s : m_slots)
        if (s.inUse && s.colour == colour)
            return true;
    return false;
}

void QMPlay::giveColour(i32 slot, i32 colour)
{
    for (QMPlaySlot& s : m_slots)
        if (!s.inUse && s.colour == colour)
            s.colour = -1;
    m_slots[slot].colour = colour;
}

bool QMPlay::everyoneReady() const
{
    for (const QMPlaySlot& s : m_slots)
        if (s.inUse && !s.ready)
            return false;
    return true;
}

void QMPlay::startGame()
{
    StartNextLevel();
    LoadSlot = 0;
    CurrentPlayer = 1;
    NumLocalPlayers = 1;
    sessionNotifications.SetGuiDone();
}

// A departure can leave only players who are ready: the game starts as it
// would have at the last press. The host itself must have pressed, with its
// choice of levels.
void QMPlay::startIfEveryoneReady()
{
    if (m_host && validSlot(static_cast<u32>(m_localSlot)) && m_slots[m_localSlot].inUse &&
        m_slots[m_localSlot].ready && everyoneReady())
        startGame();
}

// A press without a seat names none: it is kept for the seat to come.
void QMPlay::SetReady(u8 ready)
{
    const bool seated = validSlot(static_cast<u32>(m_localSlot));
    if (seated)
        m_slots[m_localSlot].ready = ready;
    if (!everyoneReady())
        chat("Waiting for other players...");
    if (m_host && everyoneReady())
        startGame();
    if (!seated) {
        m_readyWhenSeated = ready;
        SessionDebugOutput("Play is pressed without a seat: it counts once one is free\n");
        return;
    }
    sendToAll(EncodeMessage(ReadyMessage{static_cast<u32>(m_localSlot), ready}), true);
}

// Seated in the lobby after pressing play while he waited, the player is
// ready: his lobby took the press and offers no second one. A host presses
// again with its choice of levels, and once the match is under way a press
// counts for nothing.
void QMPlay::pressAgainOnceSeated()
{
    if (!m_readyWhenSeated || m_host || m_levelStarted || !validSlot(static_cast<u32>(m_localSlot)))
        return;
    m_readyWhenSeated = 0;
    SetReady(1);
}

// A level's results start afresh on every copy, the others' too: a copy
// that finishes before it hears from a player does not rank him by the
// level before.
void QMPlay::resetSlotsForLevel()
{
    if (validSlot(static_cast<u32>(m_localSlot)))
        m_slots[m_localSlot].inUse = 1;
    for (QMPlaySlot& s : m_slots) {
        s.time = 0;
        s.items = 0;
        s.levelDone = 0;
        s.finished = s.inUse ? 0 : 1;
    }
}

void QMPlay::TakeFilmCan()
{
    if (!validSlot(static_cast<u32>(m_localSlot)) || m_slots[m_localSlot].finished)
        return;
    ++m_slots[m_localSlot].items;
    logPrintf("NET: a film can taken, %u in this level\n", m_slots[m_localSlot].items);
}

void QMPlay::FinishLevel()
{
    if (!validSlot(static_cast<u32>(m_localSlot)))
        return;
    QMPlaySlot& s = m_slots[m_localSlot];
    if (s.finished)
        return;
    s.finished = 1;
    ++s.levelDone;
    s.totalTime += s.time;
    s.totalItems += s.items;
    logPrintf("NET: level finished with %u film cans in %u hundredths; the match: %u film cans in %u hundredths\n",
              s.items, s.time, s.totalItems, s.totalTime);
    // Spaced or not, the others learn of it now.
    LastStatusSend = SessionClock() - kStatusInterval;
    SendPosition();
}

MatchStandings QMPlay::Standings() const
{
    MatchStandings standings{};
    std::memcpy(standings.slots, m_slots, sizeof m_slots);
    standings.localSlot = m_localSlot;
    standings.host = m_host != 0;
    return standings;
}

// At each level start nobody is ready any more, and everyone seated takes part.
void QMPlay::levelStarts()
{
    m_levelStarted = true;
    m_readyWhenSeated = 0;
    for (QMPlaySlot& s : m_slots) {
        s.ready = 0;
        s.sitsOut = 0;
    }
}

void QMPlay::StartNextLevel()
{
    levelStarts();
    for (QMPlaySlot& s : m_slots) {
        if (s.colour == -1) {
            for (i32 c = 0; c < 4; ++c) {
                if (!colourHeld(c)) {
                    s.colour = c;
                    break;
                }
            }
        }
        sendColourTable();
    }
    ResetLevelTimer();
    ++m_levelIndex;
    // The match's end keeps the results of its last level for the final board.
    if (m_levelList && m_levelIndex >= 0 && m_levelIndex < m_levelList->count && m_levelIndex < kNetLevelSlots) {
        resetSlotsForLevel();
        CopyTextField(CurrentLevelName, kNetLevelNameSize, m_levelList->names[m_levelIndex]);
    } else {
        QuitReason = QUIT_GAME_OVER;
        m_levelList.reset();
        CurrentLevelName[0] = '\0';
    }
    StartLevel start{};
    CopyTextField(start.levelName, kNetLevelNameSize, CurrentLevelName);
    sendToAll(EncodeMessage(start), true);
}

void QMPlay::SetLevelList(NetLevelList* list)
{
    m_levelList.reset(list);
    for (QMPlaySlot& s : m_slots)
        s.totalTime = s.totalItems = 0;
}

void QMPlay::SendChat(const char* text)
{
    ChatMessage message{};
    std::snprintf(message.text, 256, "%s", text ? text : "");
    sendToAll(EncodeMessage(message), false);
}

i32 QMPlay::seatOf(DPID id) const
{
    for (i32 i = 0; i < 4; ++i)
        if (m_slots[i].inUse && m_slots[i].id == id)
            return i;
    return -1;
}

i32 QMPlay::firstFreeSeat() const
{
    for (i32 i = 0; i < 4; ++i)
        if (!m_slots[i].inUse)
            return i;
    return -1;
}

// A player's new seat. One seated while a level is under way plays from the
// next level on: until then no board waits for him and none shows him.
void QMPlay::seatNew(i32 slot, DPID id)
{
    QMPlaySlot& s = m_slots[slot];
    s.id = id;
    s.x = s.y = 0;
    s.levelDone = 0;
    s.inUse = 1;
    s.items = 0;
    s.time = 0;
    s.totalTime = s.totalItems = 0;
    s.ready = 0;
    s.sitsOut = m_levelStarted ? 1 : 0;
    s.finished = s.sitsOut;
    fetchSlotName(slot, id);
    if (id == m_localId)
        takeLocalSeat(slot);
}

void QMPlay::takeLocalSeat(i32 slot)
{
    m_localSlot = slot;
    m_toldWaiting = false;
    char line[32];
    std::snprintf(line, sizeof line, "You have seat %d\n", slot);
    SessionDebugOutput(line);
}

// The host seats a player and tells everyone; he learns the others' seats.
void QMPlay::seatPlayer(i32 slot, DPID id)
{
    seatNew(slot, id);
    sendToAll(EncodeMessage(SlotAssignment{m_localId, id, slot, 1}), true);
    for (i32 i = 0; i < 4; ++i)
        if (i != slot && m_slots[i].inUse)
            sendTo(id, EncodeMessage(SlotAssignment{m_localId, m_slots[i].id, i, 1}));
}

// The host's copy of a vacated seat keeps its colour for the next player
// seated there (until someone else takes it); the others show it without one.
void QMPlay::unseat(QMPlaySlot& s)
{
    if (s.inUse)
        m_lastHeldBy[&s - m_slots] = s.id;
    clearSeat(s);
    if (!m_host)
        s.colour = -1;
    m_vacatedAt[&s - m_slots] = ++m_seatEvents;
}

bool QMPlay::unseatPlayer(DPID id)
{
    const i32 slot = seatOf(id);
    if (slot < 0)
        return false;
    unseat(m_slots[slot]);
    sessionNotifications.SlotsChanged();
    return true;
}

void QMPlay::AddPlayer(const u8* message, u32 size)
{
    const DPID id = SystemMessagePlayerId(message, size);
    // A copy that took over as host, or a seat that freed before his join
    // was read, may have seated him already.
    if (id == 0 || seatOf(id) >= 0)
        return;
    const i32 slot = firstFreeSeat();
    if (slot < 0)
        return keepWaiting(id, SystemMessagePlayerName(message, size));
    seatPlayer(slot, id);
    sessionNotifications.PlayersChanged();
    sendColourTable();
    sessionNotifications.SlotsChanged();
}

// Every seat is taken: the player waits in the lobby for the first that
// frees. He is shown the seats and their colours, so that his lobby shows
// who plays and tells him that he waits; the host's lobby says so too.
void QMPlay::keepWaiting(DPID id, const std::string& name)
{
    for (i32 i = 0; i < 4; ++i)
        sendTo(id, EncodeMessage(SlotAssignment{m_localId, m_slots[i].id, i, 1}));
    sendTo(id, colourTableMessage());
    char line[96];
    std::snprintf(line, sizeof line, "\"%s\" waits for a free seat.", name.c_str());
    SessionDebugOutput(line);
    chat(line);
}

// The players the session has who hold no seat wait for one: the free
// seats, lowest first, go to them in the order they joined.
bool QMPlay::seatWaitingPlayers()
{
    bool seated = false;
    for (DPID id : SessionPlayers()) {
        if (seatOf(id) >= 0)
            continue;
        const i32 slot = firstFreeSeat();
        if (slot < 0)
            break;
        seatPlayer(slot, id);
        seated = true;
    }
    return seated;
}

void QMPlay::RemovePlayer(const u8* message, u32 size)
{
    const DPID id = SystemMessagePlayerId(message, size);
    unseatPlayer(id);
    sendToAll(EncodeMessage(SlotAssignment{m_localId, id, -1, 0}), true);
    const bool seated = seatWaitingPlayers();
    sessionNotifications.PlayersChanged();
    if (seated) {
        sendColourTable();
        sessionNotifications.SlotsChanged();
    }
    startIfEveryoneReady();
}

// A copy that finds every seat another's waits for one, and says so once.
void QMPlay::noteWaiting()
{
    if (m_host || m_toldWaiting || validSlot(static_cast<u32>(m_localSlot)) || firstFreeSeat() >= 0)
        return;
    m_toldWaiting = true;
    const char* line = "Every seat is taken: you have the first one that frees.";
    SessionDebugOutput(line);
    chat(line);
}

// The seat the old host gave a player: the first that was free when he
// joined (never held, or vacated before); -1 when none is free now.
i32 QMPlay::seatFreeAtJoin(DPID id) const
{
    const auto joined = m_joinedAt.find(id);
    const u32 at = joined == m_joinedAt.end() ? 0 : joined->second;
    for (i32 i = 0; i < 4; ++i)
        if (!m_slots[i].inUse && m_vacatedAt[i] <= at)
            return i;
    for (i32 i = 0; i < 4; ++i)
        if (!m_slots[i].inUse)
            return i;
    return -1;
}

// This copy has become the host. It clears the old host's seat and tells
// everyone, then makes its table the session's: a seat whose player the
// session layer no longer has goes (one lost just before the old host, who
// never unseated him), and a player the layer has who holds no seat here
// (the old host's word of his seat may have gone down with him) is seated,
// in the order they joined, where the old host put him. Its own ready press
// was a client's, without a choice of levels; it presses again as the host.
void QMPlay::takeOverAsHost()
{
    const DPID oldHost = hostInOrder();
    // The old host's seat is left without a colour, also when his departure
    // vacated it first and a colour table he sent before leaving was read
    // after that.
    for (QMPlaySlot& s : m_slots)
        if (oldHost != 0 && (s.id == oldHost || (!s.inUse && m_lastHeldBy[&s - m_slots] == oldHost))) {
            if (s.inUse)
                unseat(s);
            s.colour = -1;
        }
    sendToAll(EncodeMessage(SlotAssignment{m_localId, oldHost, -1, 0}), true);
    m_host = 1;
    m_hostId = m_localId;
    const std::vector<DPID> players = SessionPlayers();
    for (QMPlaySlot& s : m_slots) {
        if (s.inUse && std::find(players.begin(), players.end(), s.id) == players.end()) {
            const DPID gone = s.id;
            unseat(s);
            sendToAll(EncodeMessage(SlotAssignment{m_localId, gone, -1, 0}), true);
        }
    }
    bool seated = false;
    for (DPID id : players) {
        if (seatOf(id) >= 0)
            continue;
        const i32 slot = seatFreeAtJoin(id);
        if (slot < 0)
            break;
        seatPlayer(slot, id);
        seated = true;
    }
    if (validSlot(static_cast<u32>(m_localSlot)))
        m_slots[m_localSlot].ready = 0;
    m_readyWhenSeated = 0;
    if (seated)
        sendColourTable();
    sessionNotifications.PlayersChanged();
    sessionNotifications.SlotsChanged();
}

void QMPlay::HandleSystemMessage(const u8* message, u32 size, DPID, DPID)
{
    if (size < 4)
        return;
    char text[160];
    switch (loadU32(message)) {
    case DPSYS_CREATEPLAYERORGROUP:
        std::snprintf(text, sizeof text, "\"%s\" has joined\r\n", SystemMessagePlayerName(message, size).c_str());
        break;
    case DPSYS_DESTROYPLAYERORGROUP:
        std::snprintf(text, sizeof text, "\"%s\" has left\r\n", SystemMessagePlayerName(message, size).c_str());
        break;
    case DPSYS_SESSIONLOST: std::snprintf(text, sizeof text, "%s\n", "You have been dropped from the session"); break;
    case DPSYS_HOST: std::snprintf(text, sizeof text, "You have become the host\r\n"); break;
    default: return;
    }
    char line[176];
    std::snprintf(line, sizeof line, "%s\n", text);
    // Joins, leaves and the host's change the wrapper has reported already.
    if (loadU32(message) == DPSYS_SESSIONLOST)
        SessionDebugOutput(line);
    chat(line);
    switch (loadU32(message)) {
    case DPSYS_CREATEPLAYERORGROUP:
        m_joinedAt[SystemMessagePlayerId(message, size)] = ++m_seatEvents;
        if (m_host)
            AddPlayer(message, size);
        break;
    case DPSYS_DESTROYPLAYERORGROUP:
        m_joinedAt.erase(SystemMessagePlayerId(message, size));
        // A client no longer hears from him either: his seat goes at once,
        // not only when the host says so (a host lost with him never will).
        if (m_host) {
            RemovePlayer(message, size);
        } else {
            const DPID gone = SystemMessagePlayerId(message, size);
            // The host who went is followed by the one the session layer
            // names; when that is this copy, its own news comes next.
            if (gone == hostInOrder() && SessionHostId() != m_localId)
                m_hostId = SessionHostId();
            if (unseatPlayer(gone))
                sessionNotifications.PlayersChanged();
        }
        break;
    case DPSYS_SESSIONLOST:
        // Nobody hears this copy any more, nor it them: it plays on alone.
        for (i32 i = 0; i < 4; ++i)
            if (i != m_localSlot && m_slots[i].inUse)
                unseat(m_slots[i]);
        sessionNotifications.PlayersChanged();
        sessionNotifications.SlotsChanged();
        break;
    case DPSYS_HOST: takeOverAsHost(); break;
    default: break;
    }
}

void QMPlay::HandleAppMessage(const u8* message, u32 size, DPID from, DPID)
{
    const std::optional<u32> type = MessageType(message, size);
    if (!type || from == DPID_SYSMSG || from == m_localId)
        return;
    switch (*type) {
    case QMSG_CHAT: return onChat(message, from);
    case QMSG_SLOT: return onSlotAssignment(message, from);
    case QMSG_COLOUR_REQUEST: return onColourRequest(message, from);
    case QMSG_COLOUR_TABLE: return onColourTable(message, from);
    case QMSG_START_LEVEL: return onStartLevel(message, from);
    case QMSG_STATUS: return onStatus(message, from);
    case QMSG_READY: return onReady(message, from);
    default: return;
    }
}

void QMPlay::onChat(const u8* message, DPID from)
{
    const ChatMessage chatMessage = DecodeChat(message);
    char name[256] = {};
    u32 size = sizeof name;
    if (GetPlayerName(from, name, &size) != DP_OK)
        name[0] = '\0';
    const std::string text = PrintableField(chatMessage.text, 256);
    const std::string who = PrintableField(name, sizeof name);
    char line[540];
    std::snprintf(line, sizeof line, "<%s> %s\n ", who.c_str(), text.c_str());
    SessionDebugOutput(line);
    chat(line);
}

// The host seats a player here. A player the session layer here does not
// have (gone already) takes no seat: nothing would be heard from him. A free
// seat is still known as his, so that a new host clears the old host's seat
// when his word of it is read after his departure. A seat he holds already
// stays as it is, with his progress; a player seated elsewhere moves, with
// his progress, so that he holds one seat.
void QMPlay::takeSeat(i32 slot, DPID id)
{
    const std::vector<DPID> players = SessionPlayers();
    if (std::find(players.begin(), players.end(), id) == players.end()) {
        if (!m_slots[slot].inUse)
            m_lastHeldBy[slot] = id;
        return;
    }
    const i32 held = seatOf(id);
    if (held < 0) {
        seatNew(slot, id);
        return;
    }
    if (held != slot) {
        const i32 colour = m_slots[slot].colour;
        m_slots[slot] = m_slots[held];
        m_slots[slot].colour = colour;
        unseat(m_slots[held]);
        if (id == m_localId)
            takeLocalSeat(slot);
        sessionNotifications.SlotsChanged();
    }
    fetchSlotName(slot, id);
}

// The host as the messages read so far have it: what the old host sent
// before he left counts, though the session layer may name the next one
// already, as his departure is read after it.
DPID QMPlay::hostInOrder() const
{
    return m_hostId ? m_hostId : m_joinedHostId;
}

// Seats come only from the session's host, whose own id the message carries.
void QMPlay::onSlotAssignment(const u8* message, DPID from)
{
    const SlotAssignment a = DecodeSlotAssignment(message);
    if (from != hostInOrder() || a.hostId != from || a.playerId == 0 || a.inUse > 1)
        return;
    if (a.inUse == 1 && !validSlot(static_cast<u32>(a.slot)))
        return;
    m_hostId = a.hostId;
    if (a.inUse == 1) {
        takeSeat(a.slot, a.playerId);
    } else {
        for (QMPlaySlot& s : m_slots)
            if (s.id == a.playerId) {
                unseat(s);
                sessionNotifications.SlotsChanged();
            }
    }
    sessionNotifications.PlayersChanged();
    pressAgainOnceSeated();
    noteWaiting();
}

void QMPlay::onColourRequest(const u8* message, DPID from)
{
    if (!m_host)
        return;
    // A player asks only for his own seat.
    const ColourRequest r = DecodeColourRequest(message);
    if (!validSlot(r.slot) || r.colour > 3 || !m_slots[r.slot].inUse || m_slots[r.slot].id != from)
        return;
    const i32 colour = static_cast<i32>(r.colour);
    if (m_slots[r.slot].colour == -1 && !colourHeld(colour)) {
        giveColour(static_cast<i32>(r.slot), colour);
        fetchSlotName(static_cast<i32>(r.slot), from);
    }
    sendColourTable();
    sessionNotifications.SlotsChanged();
}

// The colours and the level toggles are the host's to set: a table counts
// only from the host, and the host takes none.
void QMPlay::onColourTable(const u8* message, DPID from)
{
    if (m_host || from != hostInOrder())
        return;
    const ColourTable t = DecodeColourTable(message);
    for (i32 c : t.colours)
        if (c < -1 || c > 3)
            return;
    for (int i = 0; i < 4; ++i)
        m_slots[i].colour = t.colours[i];
    for (int i = 0; i < kNetLevelSlots; ++i)
        m_levelToggles[i] = t.levelToggles[i] ? 1 : 0;
    sessionNotifications.SlotsChanged();
}

// A level starts only at the host's word, and only as one of the local
// network levels (or "" for the end of the match): a name from a peer never
// names a file itself.
void QMPlay::onStartLevel(const u8* message, DPID from)
{
    if (from != hostInOrder())
        return;
    const StartLevel s = DecodeStartLevel(message);
    const char* level = s.levelName[0] ? FindNetworkLevel(s.levelName) : "";
    if (!level || std::strlen(s.levelName) >= kNetLevelNameSize)
        return;
    // Without a seat this copy has no part in the level: it waits on in the
    // lobby, and a seat it takes now is for the next level.
    if (!validSlot(static_cast<u32>(m_localSlot))) {
        ++m_levelIndex;
        levelStarts();
        SessionDebugOutput("A level starts without this player: he has no seat\n");
        return;
    }
    ResetLevelTimer();
    ++m_levelIndex;
    levelStarts();
    if (*level)
        resetSlotsForLevel();
    else
        QuitReason = QUIT_GAME_OVER;
    sessionNotifications.StartGame(level);
}

void QMPlay::onStatus(const u8* message, DPID from)
{
    const PlayerStatus p = DecodePlayerStatus(message);
    if (!validSlot(p.slot) || m_slots[p.slot].id != from || !plausibleTimes(p))
        return;
    QMPlaySlot& s = m_slots[p.slot];
    s.x = p.x;
    s.y = p.y;
    s.items = boundedCans(p.items, 1);
    s.time = p.time;
    s.levelDone = p.levelDone;
    s.finished = p.finished;
    s.totalTime = p.totalTime;
    s.totalItems = boundedCans(p.totalItems, kNetLevelSlots);
    logPrintf("Slot=%d,finished=%d\n", static_cast<i32>(p.slot), static_cast<i32>(p.finished));
}

void QMPlay::onReady(const u8* message, DPID from)
{
    const ReadyMessage r = DecodeReady(message);
    if (!validSlot(r.slot) || m_slots[r.slot].id != from)
        return;
    char name[kSlotNameSize + 1] = {};
    std::memcpy(name, m_slots[r.slot].name, kSlotNameSize);
    char line[64];
    std::snprintf(line, sizeof line, r.ready == 1 ? "%s is ready." : "%s is NOT ready.", name);
    SessionDebugOutput(PrintableField(line, sizeof line).c_str());
    chat(line);
    m_slots[r.slot].ready = r.ready;
    if (m_host && everyoneReady())
        startGame();
}
