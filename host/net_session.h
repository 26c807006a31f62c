// A network session between copies of the game, over ENet: what the game's
// session wrapper needs in place of the system's network-play service.
//
// One copy hosts: it listens, answers discovery datagrams and hands out the
// player ids (nonzero, unique). The others find it by broadcast on the local
// network or at a given address, join it and create a player. Every player
// then links straight to every other one, so a message from one player to
// another, or to all, goes directly and is never handed back to its sender.
// Guaranteed messages are reliable and arrive in order from each sender;
// plain ones may be lost. Each link is pinged once a heartbeat, and a peer
// that has not answered for the keep-alive time is dropped. When the host
// goes, the player that joined earliest among the rest takes over (ids stay
// as they were) and is told so by a system message. The others take his word
// that the host has gone once their own link to the host has gone quiet too
// (no answer for three heartbeats); while the host still answers them, they
// keep him until their own keep-alive says otherwise.
// A player that was itself silent for the keep-alive time (its program
// stopped, its machine asleep) has been dropped by the others: when it wakes
// it is told that it lost the session, and nobody else is left in its
// picture of it.
//
// Messages wait in a queue until the game takes them, on its own thread; a
// thread of the session keeps the links alive meanwhile. Results are the
// session's numbers of host/net_results.h.
#pragma once

#include "host/net_results.h"
#include "host/net_wire.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// TCP/IP is there; IPX is not, on any machine.
enum class NetProvider { TcpIp, Ipx };

struct NetSettings {
    std::uint16_t discoveryPort = 47624;
    // Where a search by broadcast goes; empty: 255.255.255.255 and the
    // broadcast address of each interface.
    std::vector<std::uint32_t> broadcast;
    std::uint32_t bindAddress = 0;    // IPv4 in host order; 0 every interface
    std::uint32_t keepAliveMs = 15000;  // silence after which a peer is dropped
    std::uint32_t heartbeatMs = 1000;   // how often a quiet link is pinged
    std::uint32_t handshakeMs = 5000;   // for joining and for a new link to say who it is
    std::uint32_t enumTimeoutMs = 4000;
    // Where the session reports a player it dropped for flooding it; called
    // on the session's own thread.
    std::function<void(const std::string&)> log;
    // Where the session reports each player it learns of or loses, and why,
    // for a test's trace; called on either thread, under the session's lock.
    std::function<void(const std::string&)> trace;
    // The session's clock in milliseconds, read on its own thread; empty:
    // the system's steady clock. A test gives its own to step past a time
    // limit at once.
    std::function<std::uint32_t()> clock;

    // The defaults, changed by MIRTHWICK_NET_PORT (the discovery port),
    // MIRTHWICK_NET_BROADCAST (comma-separated addresses), MIRTHWICK_NET_BIND
    // and MIRTHWICK_NET_KEEPALIVE (milliseconds).
    static NetSettings fromEnvironment();
};

// A session found by a search.
struct NetSessionInfo {
    NetGuid instance{};
    std::string name;
    std::uint32_t players = 0;
    std::uint32_t maxPlayers = 0;  // 0: no limit
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// The system messages the session queues (sender DPID_SYSMSG): a u32 type,
// then for a player created or destroyed its u32 id and its short name in 64
// zero-padded bytes.
constexpr std::size_t kSystemPlayerMessageSize = 72;

class NetSession {
public:
    explicit NetSession(NetSettings settings);
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    static bool providerAvailable(NetProvider provider);

    // Chooses the provider and where searches go: "" by broadcast, else
    // "host" or "host:port" (the discovery port when none is given).
    NetResult initializeConnection(NetProvider provider, std::string_view address);

    // Opens a new session as its host; maxPlayers 0 means no limit (up to
    // what the session can hold). flags: DPSESSION_KEEPALIVE and
    // DPSESSION_MIGRATEHOST.
    NetResult create(const NetGuid& application, std::string_view name, std::uint32_t maxPlayers, std::uint32_t flags);
    // Connects to a session that a search found.
    NetResult join(const NetGuid& instance);
    // Leaves the session and closes every link.
    NetResult close();

    NetResult createPlayer(std::string_view name, std::uint32_t* id);
    NetResult destroyPlayer(std::uint32_t id);

    // Asks for sessions of the application and calls each for every one
    // found until it returns false. With DPENUMSESSIONS_ASYNC the sessions
    // heard so far are given at once and the search goes on in the
    // background; otherwise the call waits timeoutMs for answers.
    // DPENUMSESSIONS_AVAILABLE leaves out full sessions.
    NetResult enumSessions(const NetGuid& application, std::uint32_t timeoutMs, std::uint32_t flags,
                           const std::function<bool(const NetSessionInfo&)>& each);
    std::uint32_t enumTimeoutMs() const;

    // to: one player's id or DPID_ALLPLAYERS; flags: DPSEND_GUARANTEED.
    NetResult send(std::uint32_t from, std::uint32_t to, std::uint32_t flags, const void* data, std::uint32_t size);
    NetResult messageCount(std::uint32_t id, std::uint32_t* count);
    // The oldest waiting message into buffer (*size its capacity). When it
    // does not fit: DPERR_BUFFERTOOSMALL with the size it needs in *size, and
    // the message stays first in the queue.
    NetResult receive(std::uint32_t* from, std::uint32_t* to, void* buffer, std::uint32_t* size);
    NetResult playerName(std::uint32_t id, std::string* name);

    bool hosting() const;
    // The current host's player id, as this player last learnt it (0 before
    // it has a player); it changes when the host leaves and another takes over.
    std::uint32_t hostId() const;
    std::uint32_t playerCount() const;
    // The ids of the players in the session as this player knows them, its
    // own included, in the order they joined.
    std::vector<std::uint32_t> players() const;
    // Frames from peers that were refused (malformed, unexpected, from the
    // wrong peer); the session goes on without them.
    std::uint32_t droppedFrames() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

NetGuid randomGuid();

}  // namespace host
