// The inside of a network session, shared by the files that make it up: the
// I/O thread with its links, discovery and opening (net_session_io.cpp), the
// frames from peers and the players coming and going (net_session_peers.cpp),
// and the operations the game calls (net_session.cpp). Every member function
// of the state runs under its mutex.
#pragma once

#include "host/net_discovery.h"
#include "host/net_session.h"

#include <enet/enet.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace host {

namespace session_detail {

constexpr std::uint8_t kReliableChannel = 0;
constexpr std::uint8_t kPlainChannel = 1;
constexpr std::size_t kInboxLimit = 4096;   // messages waiting for the game, besides the system's
constexpr std::size_t kBacklogLimit = 256;  // guaranteed frames for a player not linked yet
constexpr std::size_t kHeldLimit = 64;      // frames of a link that has not been vouched for yet
constexpr int kPollMs = 10;
// The links one player holds at most: one to each other player, and room
// beside them for peers that are still saying who they are.
constexpr std::size_t kLinkSlots = kMaxMembers + 8;
// Links kept free for newcomers: a peer that opens links and never finishes
// the handshake can hold all the others, never these.
constexpr std::size_t kFreeLinks = 2;
// A session that has not answered a search for this long is forgotten.
constexpr std::uint32_t kFoundLifetimeMs = 30000;
// A socket bound to one address hears no broadcast, so the host listens for
// searches on every interface; it answers only the one who asked.
constexpr std::uint32_t kAnyAddress = 0;

inline std::uint32_t steadyMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

inline std::uint32_t peerAddress(const ENetPeer* peer) { return ENET_NET_TO_HOST_32(peer->address.host); }

// Ids, keys and instances of every session in the program come from one
// generator.
std::uint64_t randomWord();

inline WireFrame frameOf(FrameKind kind)
{
    WireFrame f;
    f.kind = kind;
    return f;
}

inline WireFrame leftFrame(std::uint32_t id)
{
    WireFrame f = frameOf(FrameKind::Left);
    f.id = id;
    return f;
}

}  // namespace session_detail

struct NetSession::State {
    struct Link;

    struct Member {
        WireMember info;
        bool local = false;
        Link* link = nullptr;  // the live link to this player
        std::deque<std::vector<std::uint8_t>> backlog;  // guaranteed frames waiting for the link
    };

    struct Link {
        enum class Role { Unknown, Joiner, Member, ToHost };
        ENetPeer* peer = nullptr;
        Role role = Role::Unknown;
        bool connected = false;
        bool closing = false;  // refused or timed out: nothing more is heard from it
        std::uint32_t playerId = 0;
        std::uint32_t since = 0;
        std::uint32_t heard = 0;    // when the peer last answered or sent anything
        std::uint32_t lastAck = 0;  // ENet's time of the peer's last acknowledgement, as last seen
        std::optional<WireFrame> hello;                // a Hello that waits for the host's Announce
        std::vector<std::vector<std::uint8_t>> held;   // what came behind it
    };

    struct Message {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        std::vector<std::uint8_t> bytes;
        bool guaranteed = true;
    };

    struct Found {
        NetGuid application{};
        NetSessionInfo info;
        std::uint32_t heard = 0;
    };

    enum class Phase { Idle, Joining, Joined, Playing, Lost };

    explicit State(NetSettings s) : settings(std::move(s)) {}

    std::uint32_t now() const { return settings.clock ? settings.clock() : session_detail::steadyMs(); }
    void trace(const std::string& what) const
    {
        if (settings.trace)
            settings.trace(std::to_string(localId) + ": " + what);
    }
    static std::string about(const WireMember& m)
    {
        return std::to_string(m.id) + " \"" + m.name + "\" (order " + std::to_string(m.order) + ", port " +
               std::to_string(m.port) + ")";
    }

    NetSettings settings;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::thread io;
    int wakeFd = -1;
    bool stopping = false;

    bool connectionReady = false;
    std::vector<std::uint32_t> searchTargets;
    std::uint16_t searchPort = 0;

    ENetHost* enet = nullptr;
    DiscoverySocket answering;
    DiscoverySocket asking;
    NetGuid searchApplication{};
    std::map<NetGuid, Found> found;

    Phase phase = Phase::Idle;
    bool isHost = false;
    NetGuid application{};
    NetGuid instance{};
    std::string sessionName;
    std::uint32_t maxPlayers = 0;
    std::uint32_t flags = 0;
    std::uint32_t localId = 0;
    std::uint32_t hostId = 0;
    std::uint32_t nextOrder = 0;
    std::list<Link> links;
    std::vector<Member> members;
    std::deque<Message> inbox;
    Link* hostLink = nullptr;
    bool accepted = false;   // the host opened its session to us
    bool refused = false;    // the host said no, or the link to it went
    NetResult refusal = DP_OK;
    bool welcomed = false;   // the host created our player
    std::string pendingName;  // the name our player is to have
    std::uint32_t dropped = 0;
    std::vector<std::uint32_t> flooding;  // players to drop once the frames at hand are handled
    std::uint32_t lastService = 0;  // when the I/O thread last ran

    // The I/O thread.
    void startIo();
    void stopIo();
    void wake() const;
    void run();
    void service();

    // Links.
    Link& addLink(ENetPeer* peer, Link::Role role);
    void forgetLink(Link* l);
    void dropLink(Link* l);
    void sendRaw(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable);
    // The keep-alive: a link whose peer has not answered for the keep-alive
    // time is dropped as if it had gone.
    void noteAnswers(Link& l);
    void dropSilentLinks();
    // Keeps kFreeLinks links free: while fewer are, the link that has gone
    // least far in its handshake and waited longest goes; a player's never.
    void keepRoomForNewcomers();
    bool letGoOfAHalfOpenLink();
    // Whether this player's own link to that player has gone quiet: no
    // answer for three heartbeats, where a live peer answers every one.
    bool lostTouchWith(std::uint32_t id);
    void sendFrame(Link& l, const WireFrame& f) { sendRaw(l.peer, encodeFrame(f), true); }
    void deliver(Member& m, const std::vector<std::uint8_t>& bytes, bool reliable);
    void linkMember(Member& m, Link& l);
    static Member memberOf(const WireMember& info)
    {
        Member m;
        m.info = info;
        return m;
    }
    Member* member(std::uint32_t id);
    Member* localMember() { return localId ? member(localId) : nullptr; }
    std::uint32_t newPlayerId();

    // Messages for the game.
    void queue(std::uint32_t from, std::vector<std::uint8_t> bytes, bool guaranteed = true);
    bool makeRoom(std::uint32_t from, bool guaranteed);
    void dropFlooders();
    void queueSystem(std::uint32_t type, const Member* about);

    // Players coming and going.
    void addAnnounced(const WireMember& info);
    void removePlayer(std::uint32_t id);
    // Who takes over when that player leaves the host's place: the one who
    // joined earliest of the rest; 0 when nobody is left.
    std::uint32_t successorOf(std::uint32_t leaving) const;
    void takeOverFrom(std::uint32_t oldHost);
    // This player was silent for the keep-alive time, so the others have
    // dropped it: it loses the session and every other player at once.
    void droppedForSilence();
    // Whether this player's own thread was away for the keep-alive time;
    // if so, it has been dropped.
    bool wasAway();
    void broadcastFrame(const WireFrame& f);

    // Frames from peers.
    void handle(const ENetEvent& event);
    void keepPlainPackets(ENetPeer* peer);
    void linkLost(Link* l);
    void refuse(Link& l);
    void receiveFrame(Link& l, const std::uint8_t* data, std::size_t size, bool guaranteed = true);
    void fromUnknown(Link& l, WireFrame& f, const std::uint8_t* data, std::size_t size);
    void acceptHello(Link& l, const WireFrame& hello);
    bool full() const;
    void fromJoiner(Link& l, const WireFrame& f);
    void fromHostBeforeWelcome(Link& l, const WireFrame& f);
    void fromMember(Link& l, const WireFrame& f, bool guaranteed);

    // Discovery.
    void readDiscovery();
    void ask(const NetGuid& app);

    // Opening and closing.
    bool openEnet();
    void reset();
    template <class Done>
    bool waitFor(std::unique_lock<std::mutex>& lock, std::uint32_t ms, Done done)
    {
        wake();
        return changed.wait_for(lock, std::chrono::milliseconds(ms), done);
    }
};

}  // namespace host
