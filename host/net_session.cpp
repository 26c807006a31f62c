/*
 * Carries out the game's calls on a session, over a State that the session's own thread shares.
 * Calls that read or change the running session hold the State's mutex, and those that act on it
 * first check how far it has come. The order is initializeConnection, then create, or enumSessions
 * and join, then createPlayer, and only then send. join and createPlayer wait for flags such as
 * accepted, welcomed and refused, which are set while they wait. Incoming messages gather in the
 * inbox until receive takes them.
 */
#include "host/net_session_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

namespace host {

using namespace session_detail;

namespace {

// Gives the fallback when the variable is unset, empty, not wholly a number or outside lo to hi.
// With limits 500 and 600000, "8000" is taken, but "8000ms" and "499" are not.
std::uint32_t envNumber(const char* name, std::uint32_t fallback, std::uint32_t lo, std::uint32_t hi)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *end == '\0' && value >= lo && value <= hi ? static_cast<std::uint32_t>(value) : fallback;
}

}  // namespace

// The engine is one for the whole process, so it has a mutex of its own apart from any session's,
// and may be called with a session's lock held, as createPlayer does.
std::uint64_t session_detail::randomWord()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::lock_guard lock(mutex);
    return engine();
}

NetGuid randomGuid()
{
    NetGuid g{};
    // Fills eight bytes a step, so the id's size must be a multiple of 8; otherwise the last copy
    // would run past its end.
    for (std::size_t i = 0; i < g.size(); i += 8) {
        const std::uint64_t r = randomWord();
        std::memcpy(g.data() + i, &r, 8);
    }
    return g;
}

NetSettings NetSettings::fromEnvironment()
{
    NetSettings s;
    s.discoveryPort = static_cast<std::uint16_t>(envNumber("MIRTHWICK_NET_PORT", s.discoveryPort, 1, 65535));
    s.keepAliveMs = envNumber("MIRTHWICK_NET_KEEPALIVE", s.keepAliveMs, 500, 600000);
    if (const char* list = std::getenv("MIRTHWICK_NET_BROADCAST")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            // Without a comma find gives npos, and substr then takes all that is left as the last
            // address. Entries that do not resolve, empty ones included, are skipped; if none
            // remains, initializeConnection uses the default addresses.
            const std::size_t comma = rest.find(',');
            std::uint32_t a = 0;
            if (resolveIpv4(rest.substr(0, comma), &a))
                s.broadcast.push_back(a);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    // resolveIpv4 writes only on success, so a name that does not resolve leaves the default,
    // every interface.
    if (const char* bind = std::getenv("MIRTHWICK_NET_BIND"))
        resolveIpv4(bind, &s.bindAddress);
    return s;
}


bool NetSession::providerAvailable(NetProvider provider) { return provider == NetProvider::TcpIp; }

NetSession::NetSession(NetSettings settings) : state_(std::make_unique<State>(std::move(settings))) {}

NetSession::~NetSession()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->reset();
    }
    // stopIo is called with the mutex released, and the asking socket is closed only after it
    // returns.
    state_->stopIo();
    std::lock_guard lock(state_->mutex);
    state_->asking.close();
}

NetResult NetSession::initializeConnection(NetProvider provider, std::string_view address)
{
    if (!providerAvailable(provider))
        return DPERR_UNAVAILABLE;
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.connectionReady)
        return DPERR_ALREADYINITIALIZED;
    s.searchPort = s.settings.discoveryPort;
    s.searchTargets.clear();
    if (address.empty()) {
        // Addresses from the settings replace the default ones; they are not added to them.
        s.searchTargets = s.settings.broadcast.empty() ? defaultBroadcastAddresses() : s.settings.broadcast;
    } else {
        std::uint32_t a = 0;
        if (!parseEndpoint(address, s.settings.discoveryPort, &a, &s.searchPort))
            return DPERR_INVALIDPARAMS;
        s.searchTargets.push_back(a);
    }
    // Set only after the address has been accepted, so a call that failed on a bad address can be
    // repeated with another.
    s.connectionReady = true;
    s.startIo();
    return DP_OK;
}

NetResult NetSession::create(const NetGuid& application, std::string_view name, std::uint32_t maxPlayers,
                             std::uint32_t flags)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (!s.connectionReady)
        return DPERR_UNINITIALIZED;
    if (s.phase != State::Phase::Idle)
        return DPERR_ALREADYINITIALIZED;
    if (!s.openEnet())
        return DPERR_UNAVAILABLE;
    // The ENet host is already open here, so a failure to listen has to be undone with reset.
    if (!s.answering.listen(kAnyAddress, s.settings.discoveryPort)) {
        s.reset();
        return DPERR_UNAVAILABLE;
    }
    s.application = application;
    s.instance = randomGuid();
    s.sessionName = boundedText(name, kMaxSessionName);
    s.maxPlayers = maxPlayers;
    s.flags = flags;
    s.isHost = true;
    // The host is Playing at once but has no player yet; send refuses until createPlayer has set
    // localId.
    s.phase = State::Phase::Playing;
    s.wake();
    return DP_OK;
}

NetResult NetSession::join(const NetGuid& instance)
{
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (!s.connectionReady)
        return DPERR_UNINITIALIZED;
    if (s.phase != State::Phase::Idle)
        return DPERR_ALREADYINITIALIZED;
    const auto at = s.found.find(instance);
    // Only a session that a search has left in found can be joined, since its address, port and
    // application come from there.
    if (instance == NetGuid{} || at == s.found.end())
        return DPERR_NOSESSIONS;
    if (!s.openEnet())
        return DPERR_UNAVAILABLE;
    s.application = at->second.application;
    s.instance = instance;
    // ENet wants the address in network byte order but the port in host order, so only the address
    // is swapped.
    ENetAddress to{ENET_HOST_TO_NET_32(at->second.info.address), at->second.info.port};
    // This only starts the connection, with two channels. A null peer means that ENet had no free
    // place for it.
    ENetPeer* peer = enet_host_connect(s.enet, &to, 2, 0);
    if (!peer) {
        s.reset();
        return DPERR_NOCONNECTION;
    }
    s.hostLink = &s.addLink(peer, State::Link::Role::ToHost);
    s.phase = State::Phase::Joining;
    // A refusal also ends the wait as a success, so it is tested again. Within handshakeMs (5000
    // by default) an acceptance leads on to Joined, a refusal returns the host's reason, and
    // silence returns DPERR_TIMEOUT.
    if (!s.waitFor(lock, s.settings.handshakeMs, [&] { return s.accepted || s.refused; }) || s.refused) {
        const NetResult result = s.refused ? s.refusal : DPERR_TIMEOUT;
        s.reset();
        return result;
    }
    s.phase = State::Phase::Joined;
    return DP_OK;
}

NetResult NetSession::close()
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (!s.connectionReady)
        return DPERR_UNINITIALIZED;
    s.reset();
    return DP_OK;
}

// A host makes its own player on the spot, while a copy that has joined asks the host and waits
// for the answer. With the default settings the second way can take 5000 ms for the answer and
// 5000 ms more for the links to the others.
NetResult NetSession::createPlayer(std::string_view name, std::uint32_t* id)
{
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    const std::string shortName = boundedText(name, kMaxPlayerName);
    // One copy has one local player: a second call on the host fails this test and ends in
    // DPERR_CANTCREATEPLAYER below, until destroyPlayer sets localId back to 0.
    if (s.phase == State::Phase::Playing && s.isHost && s.localId == 0) {
        State::Member self;
        self.info.id = s.newPlayerId();
        self.info.order = s.nextOrder++;
        self.info.key = randomWord();
        self.info.name = shortName;
        self.local = true;
        s.members.push_back(self);
        s.localId = s.hostId = self.info.id;
        *id = s.localId;
        return DP_OK;
    }
    if (s.phase != State::Phase::Joined || !s.hostLink)
        return s.phase == State::Phase::Idle ? DPERR_NOCONNECTION : DPERR_CANTCREATEPLAYER;
    s.pendingName = shortName;
    WireFrame player = frameOf(FrameKind::Player);
    player.name = shortName;
    s.sendFrame(*s.hostLink, player);
    const bool answered = s.waitFor(lock, s.settings.handshakeMs,
                                    [&] { return s.welcomed || s.refused || s.phase == State::Phase::Lost; });
    // The wait also ends on a refusal or a lost session, so only welcomed counts as success. Any
    // failure gives up the whole session, not just the player; without a refusal the result is
    // DPERR_CANTCREATEPLAYER.
    if (!answered || !s.welcomed) {
        const NetResult result = s.refused ? s.refusal : DPERR_CANTCREATEPLAYER;
        s.reset();
        return result;
    }
    // The others hear of this player from the host; give the links to them a
    // moment, but what waits for one goes out when it comes up.
    s.waitFor(lock, s.settings.handshakeMs, [&] {
        // The result of this wait is not used: the player exists by now, and a link still missing
        // after handshakeMs does not make the call fail.
        return std::all_of(s.members.begin(), s.members.end(),
                           [](const State::Member& m) { return m.local || (m.link && m.link->connected); });
    });
    *id = s.localId;
    return DP_OK;
}

NetResult NetSession::destroyPlayer(std::uint32_t id)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (!s.localId || id != s.localId)
        return DPERR_INVALIDPLAYER;
    // The goodbye has to go out while the player still exists here; the flush sends what is queued
    // at once.
    s.broadcastFrame(frameOf(FrameKind::Bye));
    if (s.enet)
        enet_host_flush(s.enet);
    s.members.erase(std::remove_if(s.members.begin(), s.members.end(), [](const State::Member& m) { return m.local; }),
                    s.members.end());
    // From here on send and messageCount refuse the old id. The phase stays as it is, and the
    // other members stay known.
    s.localId = 0;
    return DP_OK;
}

NetResult NetSession::enumSessions(const NetGuid& application, std::uint32_t timeoutMs, std::uint32_t flags,
                                   const std::function<bool(const NetSessionInfo&)>& each)
{
    State& s = *state_;
    std::vector<NetSessionInfo> list;
    {
        std::unique_lock lock(s.mutex);
        if (!s.connectionReady)
            return DPERR_UNINITIALIZED;
        const std::uint32_t now = s.now();
        // Drops sessions of other applications and those not heard from lately. The unsigned
        // difference stays right when the millisecond clock wraps: heard at 0xFFFFFFF0 and now at
        // 0x10 gives 32.
        for (auto it = s.found.begin(); it != s.found.end();)
            if (it->second.application != application || now - it->second.heard > kFoundLifetimeMs)
                it = s.found.erase(it);
            else
                ++it;
        // A waiting search starts from nothing, so that it lists only what is heard from now on.
        if (!(flags & DPENUMSESSIONS_ASYNC))
            s.found.clear();
        s.ask(application);
        if (!(flags & DPENUMSESSIONS_ASYNC)) {
            // The wait releases the mutex, which lets answers be entered in found. Only stopping
            // ends it early, so a first answer does not shorten it.
            s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.stopping; });
        }
        for (const auto& [guid, entry] : s.found) {
            const NetSessionInfo& info = entry.info;
            // A limit of 0 means none, so such a session is never full; 4 players of 4 is full.
            const bool full = info.maxPlayers && info.players >= info.maxPlayers;
            if (!(flags & DPENUMSESSIONS_AVAILABLE) || !full)
                list.push_back(info);
        }
    }
    // The callback runs on a copy with the lock released, so it can call the session, to join for
    // example, without blocking on its mutex.
    for (const NetSessionInfo& info : list)
        if (!each(info))
            break;
    return DP_OK;
}

std::uint32_t NetSession::enumTimeoutMs() const { return state_->settings.enumTimeoutMs; }

NetResult NetSession::send(std::uint32_t from, std::uint32_t to, std::uint32_t flags, const void* data,
                           std::uint32_t size)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    // Tested before the general check, so that a lost session is told apart from one that was
    // never joined.
    if (s.phase == State::Phase::Lost)
        return DPERR_SESSIONLOST;
    if (s.phase != State::Phase::Playing || !s.localId)
        return DPERR_NOCONNECTION;
    if (from != s.localId)
        return DPERR_INVALIDPLAYER;
    if (!data || size == 0)
        return DPERR_INVALIDPARAMS;
    if (size > kMaxAppMessage)
        return DPERR_SENDTOOBIG;
    WireFrame app = frameOf(FrameKind::App);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    app.payload.assign(bytes, bytes + size);
    // Encoded once; with DPID_ALLPLAYERS the same bytes go to every member but the local one.
    const std::vector<std::uint8_t> frame = encodeFrame(app);
    const bool reliable = (flags & DPSEND_GUARANTEED) != 0;
    if (to == DPID_ALLPLAYERS) {
        for (State::Member& m : s.members)
            if (!m.local)
                s.deliver(m, frame, reliable);
    } else if (to != s.localId) {
        // An unknown id is an error, but a message to the sender's own id skips this branch and
        // returns DP_OK with nothing delivered.
        State::Member* m = s.member(to);
        if (!m)
            return DPERR_INVALIDPLAYER;
        s.deliver(*m, frame, reliable);
    }
    // Sends what is queued now instead of leaving it for the next time the ENet host is serviced.
    if (s.enet)
        enet_host_flush(s.enet);
    return DP_OK;
}

NetResult NetSession::messageCount(std::uint32_t id, std::uint32_t* count)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (!s.localId || id != s.localId)
        return DPERR_INVALIDPLAYER;
    *count = static_cast<std::uint32_t>(s.inbox.size());
    return DP_OK;
}

NetResult NetSession::receive(std::uint32_t* from, std::uint32_t* to, void* buffer, std::uint32_t* size)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    // The phase is not checked, so messages still in the inbox can be taken after the session is
    // lost.
    if (s.inbox.empty())
        return DPERR_NOMESSAGES;
    const State::Message& m = s.inbox.front();
    // A null buffer is a way to ask for the size. For a 72-byte message and a capacity of 40,
    // *size becomes 72 and the message stays first.
    if (!buffer || *size < m.bytes.size()) {
        *size = static_cast<std::uint32_t>(m.bytes.size());
        return DPERR_BUFFERTOOSMALL;
    }
    std::memcpy(buffer, m.bytes.data(), m.bytes.size());
    *size = static_cast<std::uint32_t>(m.bytes.size());
    *from = m.from;
    *to = m.to;
    // m refers to the front entry, so it may be removed only after its last field has been read.
    s.inbox.pop_front();
    return DP_OK;
}

NetResult NetSession::playerName(std::uint32_t id, std::string* name)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    const State::Member* m = s.member(id);
    if (!m)
        return DPERR_INVALIDPLAYER;
    *name = m->info.name;
    return DP_OK;
}

bool NetSession::hosting() const
{
    std::lock_guard lock(state_->mutex);
    return state_->isHost && state_->phase == State::Phase::Playing;
}

std::uint32_t NetSession::hostId() const
{
    std::lock_guard lock(state_->mutex);
    return state_->hostId;
}

std::uint32_t NetSession::playerCount() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<std::uint32_t>(state_->members.size());
}

std::vector<std::uint32_t> NetSession::players() const
{
    std::lock_guard lock(state_->mutex);
    // The pointers into members hold because the lock is kept until the ids are copied out.
    std::vector<const State::Member*> joined;
    for (const State::Member& m : state_->members)
        joined.push_back(&m);
    // Sorted by joining order, not by id: ids 7, 9, 3 with orders 2, 0, 1 come out as 9, 3, 7.
    std::sort(joined.begin(), joined.end(),
              [](const State::Member* a, const State::Member* b) { return a->info.order < b->info.order; });
    std::vector<std::uint32_t> ids;
    for (const State::Member* m : joined)
        ids.push_back(m->info.id);
    return ids;
}

std::uint32_t NetSession::droppedFrames() const
{
    std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

}  // namespace host
