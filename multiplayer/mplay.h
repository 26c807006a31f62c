// The game's wrapper of one network session: it chooses the provider, hosts,
// finds and joins sessions, connects as a launcher asked, creates and
// destroys the local player, sends, and receives through one growing buffer.
// It knows nothing of the game's messages: QMPlay derives from it. Every
// operation returns the session's result (DP_OK or a DPERR_ number) and shows
// nothing; session events go to the debugging output.
#pragma once

#include "gameplay/multiplayer_services.h"
#include "host/net_session.h"

#include <memory>
#include <string>
#include <vector>

using DPID = u32;
using HRESULT = i32;

// A found session, as EnumSessions files it.
struct SessionListEntry {
    char name[64];            // cut to 63 characters
    host::NetGuid instance;   // all zero for an empty entry
};

// The game's sessions: {2B1EEF88-692A-11D2-ACB8-00A0C9276597} in memory order.
extern const host::NetGuid kApplicationGuid;
// The tag of the property the game leaves with the launcher.
extern const host::NetGuid kLobbyPropertyTag;

constexpr u32 DPESC_TIMEDOUT = 0x1;
constexpr u32 kLobbyPropertyMessageSize = 52;

// The settings of the session layer Mplay opens (from the environment);
// tests point them at loopback.
extern host::NetSettings (*MplayNetSettings)();
// Where the property message for the launcher goes; no launcher listens for
// one, so by default it goes nowhere.
extern void (*SendLobbyMessage)(const u8* message, u32 size);

class Mplay : public MultiplayerSession {
public:
    Mplay();
    ~Mplay() override;
    Mplay(const Mplay&) = delete;
    Mplay& operator=(const Mplay&) = delete;

    // Reports a system message to the debugging output; DPSYS_HOST sets the
    // host flag.
    virtual HRESULT OnSystemMessage(const u8* message, u32 size, u32 unused, DPID receiver);

    HRESULT CreateDirectPlay();
    bool EnumConnectionsCallback(host::NetProvider provider);
    HRESULT ReleaseDirectPlay();
    // Writes "" into address and connects for searches by broadcast.
    HRESULT InitConnection(host::NetProvider provider, char* address);
    HRESULT HostSession(const char* sessionName, const char* playerName, DPID* id, i32 maxPlayers);
    HRESULT JoinSession(const host::NetGuid& instance, const char* playerName, DPID* id);
    HRESULT LeaveSession(DPID id);
    // Hosts or joins as the launch settings say; DPERR_NOTLOBBIED without them.
    HRESULT ConnectFromLobby(DPID* id, char* name, u32 size);
    HRESULT EnumSessions(SessionListEntry* list, u32 capacity, u32 flags);
    // A session of the game that answered the searches but that they left
    // out as full (of that name, unless it is empty); the zero id for none.
    // Joining it all the same has its host say that the game is full.
    host::NetGuid FullSessionFound(const std::string& name);
    // Files one session into the list, which stays in descending order of
    // instance ids; false (stop) on the final call that says the time is up.
    static bool EnumSessionsCallback(const host::NetSessionInfo* session, u32 flags, SessionListEntry* list,
                                     u32 capacity);
    HRESULT Send(DPID from, DPID to, u32 flags, const void* data, u32 size);
    // A message handed out stays valid until the next Receive.
    HRESULT Receive(DPID* from, DPID* to, u32 flags, const u8** data, u32* size);
    HRESULT GetMessageCount(DPID id, u32* count);
    // The short name with its terminator when it fits in *size bytes, else
    // DPERR_BUFFERTOOSMALL with the buffer left as it was.
    HRESULT GetPlayerName(DPID id, char* buffer, u32* size);
    void SetLobbyProperty(u32 value);
    // The host as the session layer knows it; 0 without a session.
    DPID SessionHostId() const;
    // The players the session layer has, this one included, in join order;
    // none without a session.
    std::vector<DPID> SessionPlayers() const;

    u32 m_lobbyLaunched = 0;
    u32 m_host = 0;
    // The host when this copy joined, before any word of his was read.
    DPID m_joinedHostId = 0;
    u32 m_tcpIpAvailable = 0;
    u32 m_ipxAvailable = 0;
    // The in-session flag is MultiplayerSession::m_inSession.
    u32 m_receiveBufferSize = 0;
    std::vector<u8> m_receiveBuffer;
    std::unique_ptr<host::NetSession> m_directPlay;
    u32 m_maxPlayers = 0;
    char m_sessionName[320] = {};
};

// Opens a web page in the user's browser; true when the browser was started.
bool OpenUrl(const char* url);
