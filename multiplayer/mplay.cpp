/*
 * Puts a DirectPlay-style interface over host::NetSession, keeping the session object, its receive
 * buffer and a few state flags. CreateDirectPlay comes first; without it the session calls return
 * DPERR_UNINITIALIZED. The usual path is InitConnection, then HostSession, or EnumSessions and
 * JoinSession, then Send and Receive until LeaveSession; ConnectFromLobby does the setup in one
 * call from the launch settings. Receive also hands system messages to OnSystemMessage, which
 * reports players coming and going and notes when this machine becomes the host.
 */
#include "multiplayer/mplay.h"

#include "engine/little_endian.h"
#include "host/launch_settings.h"
#include "multiplayer/session_notify.h"
#include "multiplayer/text_fields.h"
#include "platform/log.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>

// Given to create and to the session searches alike, so host and searchers have to hold the same
// value.
const host::NetGuid kApplicationGuid = {0x88, 0xEF, 0x1E, 0x2B, 0x2A, 0x69, 0xD2, 0x11,
                                        0xAC, 0xB8, 0x00, 0xA0, 0xC9, 0x27, 0x65, 0x97};
const host::NetGuid kLobbyPropertyTag = {0x5F, 0xB9, 0xD4, 0xBD, 0x5C, 0xD3, 0xD0, 0x11,
                                         0xB6, 0x25, 0x00, 0xC0, 0x4F, 0xC3, 0x3E, 0xA1};

host::NetSettings (*MplayNetSettings)() = host::NetSettings::fromEnvironment;
// Does nothing until another function is assigned, so SetLobbyProperty can call it without a null
// test.
void (*SendLobbyMessage)(const u8*, u32) = [](const u8*, u32) {};

namespace {

constexpr u32 kSessionFlags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST;
constexpr u32 kLobbyMaxPlayers = 6;
constexpr u32 kLobbyJoinMs = 4000;

}  // namespace

Mplay::Mplay() = default;

Mplay::~Mplay()
{
    m_receiveBuffer.clear();
    m_receiveBufferSize = 0;
    if (m_directPlay)
        m_directPlay->close();
    m_directPlay.reset();
}

HRESULT Mplay::CreateDirectPlay()
{
    host::NetSettings settings = MplayNetSettings();
    if (!settings.log)
        settings.log = [](const std::string& line) { logPrintf("NET: %s", line.c_str()); };
    try {
        m_directPlay = std::make_unique<host::NetSession>(std::move(settings));
    } catch (const std::bad_alloc&) {
        return DPERR_OUTOFMEMORY;
    }
    for (host::NetProvider p : {host::NetProvider::TcpIp, host::NetProvider::Ipx})
        if (host::NetSession::providerAvailable(p))
            EnumConnectionsCallback(p);
    return DP_OK;
}

bool Mplay::EnumConnectionsCallback(host::NetProvider provider)
{
    if (provider == host::NetProvider::TcpIp)
        m_tcpIpAvailable = 1;
    if (provider == host::NetProvider::Ipx)
        m_ipxAvailable = 1;
    return true;
}

HRESULT Mplay::ReleaseDirectPlay()
{
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
    m_receiveBufferSize = 0;
    if (m_directPlay)
        m_directPlay->close();
    m_directPlay.reset();
    return DP_OK;
}

HRESULT Mplay::InitConnection(host::NetProvider provider, char* address)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    if (address)
        address[0] = '\0';
    const HRESULT r = m_directPlay->initializeConnection(provider, "");
    switch (r) {
    case DPERR_INVALIDFLAGS: SessionDebugOutput("Invalid Flags in trying to create a network connection."); break;
    case DPERR_INVALIDPARAMS: SessionDebugOutput("Invalid params in trying to create a network connection."); break;
    case DPERR_ALREADYINITIALIZED:
        SessionDebugOutput("Trying to initialize network connection already initialized\r\n");
        break;
    case DPERR_UNAVAILABLE:
        SessionDebugOutput("Network connection unavailable when trying to create the connection");
        break;
    default: break;
    }
    return r;
}

HRESULT Mplay::HostSession(const char* sessionName, const char* playerName, DPID* id, i32 maxPlayers)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    // The cast turns negative numbers into huge ones, so they get 6 like the numbers above 5: -1
    // and 20 both give 6, while 0 to 5 stay as they are.
    m_maxPlayers = static_cast<u32>(maxPlayers) <= 5 ? static_cast<u32>(maxPlayers) : kLobbyMaxPlayers;
    CopyTextField(m_sessionName, sizeof m_sessionName, sessionName ? sessionName : "");
    HRESULT r = m_directPlay->create(kApplicationGuid, m_sessionName, m_maxPlayers, kSessionFlags);
    if (r == DP_OK)
        r = m_directPlay->createPlayer(playerName ? playerName : "", id);
    // Also taken when the session opened but the player failed; closing keeps a session without a
    // local player from staying open.
    if (r != DP_OK) {
        m_directPlay->close();
        return r;
    }
    m_host = 1;
    m_inSession = 1;
    return DP_OK;
}

HRESULT Mplay::JoinSession(const host::NetGuid& instance, const char* playerName, DPID* id)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    HRESULT r = m_directPlay->join(instance);
    m_host = 0;
    if (r == DP_OK)
        r = m_directPlay->createPlayer(playerName ? playerName : "", id);
    if (r != DP_OK) {
        m_directPlay->close();
        return r;
    }
    m_joinedHostId = m_directPlay->hostId();
    m_inSession = 1;
    return DP_OK;
}

HRESULT Mplay::LeaveSession(DPID id)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    const HRESULT destroyed = m_directPlay->destroyPlayer(id);
    const HRESULT closed = m_directPlay->close();
    m_inSession = 0;
    // Both steps run whatever the first returns, and its error comes before that of close. The
    // session object stays for another HostSession or JoinSession.
    return destroyed != DP_OK ? destroyed : closed;
}

HRESULT Mplay::ConnectFromLobby(DPID* id, char* name, u32 size)
{
    // Set again at the very end, so a failed start leaves SetLobbyProperty silent.
    m_lobbyLaunched = 0;
    const std::optional<host::LaunchSettings> launch = host::readLaunchSettings();
    if (!launch)
        return DPERR_NOTLOBBIED;
    // name is read as well as written: it supplies the player name when the launch settings have
    // none.
    const std::string player = launch->playerName.empty() ? std::string(name ? name : "") : launch->playerName;
    HRESULT r = CreateDirectPlay();
    if (r == DP_OK)
        r = m_directPlay->initializeConnection(host::NetProvider::TcpIp, launch->address);
    if (r == DP_OK && launch->createSession) {
        const std::string session = launch->sessionName.empty() ? "testsession" : launch->sessionName;
        r = m_directPlay->create(kApplicationGuid, session, kLobbyMaxPlayers, kSessionFlags);
        if (r == DP_OK)
            r = m_directPlay->createPlayer(player, id);
    } else if (r == DP_OK) {
        // The launcher names the session; the search goes on until it answers.
        host::NetGuid instance{};
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLobbyJoinMs);
        // Asks again about every 100 ms for up to 4 seconds, with a default NetGuid meaning
        // nothing found. The callback returns true to look further and false to stop; with no
        // session name in the settings the first session is taken.
        while (instance == host::NetGuid{} && std::chrono::steady_clock::now() < until) {
            m_directPlay->enumSessions(kApplicationGuid, 0, DPENUMSESSIONS_ASYNC | DPENUMSESSIONS_AVAILABLE,
                                       [&](const host::NetSessionInfo& s) {
                                           if (!launch->sessionName.empty() && s.name != launch->sessionName)
                                               return true;
                                           instance = s.instance;
                                           return false;
                                       });
            if (instance == host::NetGuid{})
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The searches above ask for available sessions. This last one looks for a full session,
        // so join can be given one that exists and the caller gets its answer.
        if (instance == host::NetGuid{})
            instance = FullSessionFound(launch->sessionName);
        r = m_directPlay->join(instance);
        if (r == DP_OK)
            r = m_directPlay->createPlayer(player, id);
    }
    if (r != DP_OK) {
        ReleaseDirectPlay();
        return r;
    }
    m_lobbyLaunched = 1;
    m_inSession = 1;
    m_joinedHostId = m_directPlay->hostId();
    std::string shortName;
    m_directPlay->playerName(*id, &shortName);
    CopyTextField(name, size, shortName);
    m_host = launch->createSession ? 1 : 0;
    return DP_OK;
}

HRESULT Mplay::EnumSessions(SessionListEntry* list, u32 capacity, u32 flags)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    const u32 timeout = std::max<u32>(4000, m_directPlay->enumTimeoutMs());
    const HRESULT r = m_directPlay->enumSessions(
        kApplicationGuid, timeout, flags | DPENUMSESSIONS_AVAILABLE | DPENUMSESSIONS_RETURNSTATUS,
        [&](const host::NetSessionInfo& s) { return EnumSessionsCallback(&s, 0, list, capacity); });
    EnumSessionsCallback(nullptr, DPESC_TIMEDOUT, list, capacity);
    return r;
}

host::NetGuid Mplay::FullSessionFound(const std::string& name)
{
    host::NetGuid found{};
    if (!m_directPlay)
        return found;
    m_directPlay->enumSessions(kApplicationGuid, 0, DPENUMSESSIONS_ASYNC, [&](const host::NetSessionInfo& s) {
        // Skips sessions with another name, with a maximum of 0 or with room left: 6 of 6 players
        // matches, 5 of 6 does not.
        if ((!name.empty() && s.name != name) || s.maxPlayers == 0 || s.players < s.maxPlayers)
            return true;
        found = s.instance;
        return false;
    });
    return found;
}

// Keeps the list in falling byte order of instance, largest first, so entries whose instance is
// all zero sort last and act as free places. The caller has to supply them so, as nothing here
// clears the list.
bool Mplay::EnumSessionsCallback(const host::NetSessionInfo* session, u32 flags, SessionListEntry* list, u32 capacity)
{
    if ((flags & DPESC_TIMEDOUT) || !session)
        return false;
    u32 place = capacity;
    for (u32 i = 0; i < capacity; ++i) {
        // In falling order an equal entry comes before a smaller one, so a session already listed
        // is found before a place is chosen.
        if (list[i].instance == session->instance)
            return true;
        if (std::memcmp(session->instance.data(), list[i].instance.data(), 16) > 0) {
            place = i;
            break;
        }
    }
    // The session sorts below a full list. This also covers a capacity of 0, before capacity - 1
    // below could wrap.
    if (place == capacity)
        return true;
    // Works from the end down so no entry is overwritten before it is copied; the last one falls
    // off. With capacity 4 and place 1, entry 2 goes to 3, then 1 to 2.
    for (u32 i = capacity - 1; i > place; --i)
        list[i] = list[i - 1];
    SessionListEntry& entry = list[place];
    CopyTextField(entry.name, sizeof entry.name, session->name);
    entry.instance = session->instance;
    return true;
}

HRESULT Mplay::Send(DPID from, DPID to, u32 flags, const void* data, u32 size)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    return m_directPlay->send(from, to, flags, data, size);
}

HRESULT Mplay::Receive(DPID* from, DPID* to, u32 flags, const u8** data, u32* size)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    u32 n = m_receiveBufferSize;
    const HRESULT r = m_directPlay->receive(from, to, n ? m_receiveBuffer.data() : nullptr, &n);
    // n now holds the size needed. The buffer grows to it, but the caller still gets
    // DPERR_BUFFERTOOSMALL and has to call again for the message.
    if (r == DPERR_BUFFERTOOSMALL) {
        try {
            m_receiveBuffer.resize(n);
        } catch (const std::bad_alloc&) {
            return DPERR_OUTOFMEMORY;
        }
        m_receiveBufferSize = n;
        return DPERR_BUFFERTOOSMALL;
    }
    if (r != DP_OK)
        return r;
    *data = m_receiveBuffer.data();
    *size = n;
    // System messages are handled here and still handed on, since *data is already set. It points
    // into m_receiveBuffer, so use it before the next Receive or ReleaseDirectPlay.
    if (*from == DPID_SYSMSG)
        OnSystemMessage(m_receiveBuffer.data(), n, 0, *to);
    return DP_OK;
}

HRESULT Mplay::GetMessageCount(DPID id, u32* count)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    return m_directPlay->messageCount(id, count);
}

HRESULT Mplay::OnSystemMessage(const u8* message, u32 size, u32, DPID)
{
    if (size < 4)
        return DP_OK;
    char text[128];
    switch (loadU32(message)) {
    case DPSYS_CREATEPLAYERORGROUP:
        std::snprintf(text, sizeof text, "\"%s\" has joined\r\n", SystemMessagePlayerName(message, size).c_str());
        SessionDebugOutput(text);
        break;
    case DPSYS_DESTROYPLAYERORGROUP:
        std::snprintf(text, sizeof text, "\"%s\" has left\r\n", SystemMessagePlayerName(message, size).c_str());
        SessionDebugOutput(text);
        break;
    // Sessions are created with DPSESSION_MIGRATEHOST, so the host role can come to a player who
    // joined.
    case DPSYS_HOST:
        m_host = 1;
        SessionDebugOutput("You have become the host\r\n");
        break;
    default: break;
    }
    return DP_OK;
}

HRESULT Mplay::GetPlayerName(DPID id, char* buffer, u32* size)
{
    if (!m_directPlay)
        return DPERR_UNINITIALIZED;
    std::string name;
    const HRESULT r = m_directPlay->playerName(id, &name);
    if (r != DP_OK)
        return r;
    // The terminator needs a byte as well: a name of 5 letters needs *size to be at least 6.
    // Nothing is copied when it does not fit.
    if (name.size() + 1 > *size)
        return DPERR_BUFFERTOOSMALL;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return DP_OK;
}

void Mplay::SetLobbyProperty(u32 value)
{
    if (!m_lobbyLaunched)
        return;
    // Bytes 8 to 23 stay zero; the tag fills 24 to 39, then come the length of the value, 4, and
    // the value itself.
    u8 message[kLobbyPropertyMessageSize] = {};
    storeU32(message + 0, 5);  // set a property
    storeU32(message + 4, 0);
    std::memcpy(message + 24, kLobbyPropertyTag.data(), 16);
    storeU32(message + 40, 4);
    storeU32(message + 44, value);
    SendLobbyMessage(message, sizeof message);
}

DPID Mplay::SessionHostId() const { return m_directPlay ? m_directPlay->hostId() : 0; }

std::vector<DPID> Mplay::SessionPlayers() const
{
    return m_directPlay ? m_directPlay->players() : std::vector<DPID>{};
}

bool OpenUrl(const char* url) { return url && host::openUrl(url); }
