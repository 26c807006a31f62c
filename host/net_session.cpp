#include "host/net_session.h"

#include "host/net_discovery.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace host {

namespace {

constexpr std::uint8_t kReliableChannel = 0;
constexpr std::uint8_t kPlainChannel = 1;
constexpr std::size_t kInboxLimit = 4096;   // messages waiting for the game
constexpr std::size_t kBacklogLimit = 256;  // guaranteed frames for a player not linked yet
constexpr std::size_t kHeldLimit = 64;      // frames of a link that has not been vouched for yet
constexpr int kPollMs = 10;
// A session that has not answered a search for this long is forgotten.
constexpr std::uint32_t kFoundLifetimeMs = 30000;
// A socket bound to one address hears no broadcast, so the host listens for
// searches on every interface; it answers only the one who asked.
constexpr std::uint32_t kAnyAddress = 0;

std::uint32_t nowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void initEnetOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

std::uint32_t peerAddress(const ENetPeer* peer) { return ENET_NET_TO_HOST_32(peer->address.host); }

// Ids, keys and instances of every session in the program come from one
// generator.
std::uint64_t randomWord()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::lock_guard lock(mutex);
    return engine();
}

std::uint32_t envNumber(const char* name, std::uint32_t fallback, std::uint32_t lo, std::uint32_t hi)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *end == '\0' && value >= lo && value <= hi ? static_cast<std::uint32_t>(value) : fallback;
}

WireFrame frameOf(FrameKind kind)
{
    WireFrame f;
    f.kind = kind;
    return f;
}

WireFrame leftFrame(std::uint32_t id)
{
    WireFrame f = frameOf(FrameKind::Left);
    f.id = id;
    return f;
}

}  // namespace

NetGuid randomGuid()
{
    NetGuid g{};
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
            const std::size_t comma = rest.find(',');
            std::uint32_t a = 0;
            if (resolveIpv4(rest.substr(0, comma), &a))
                s.broadcast.push_back(a);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    if (const char* bind = std::getenv("MIRTHWICK_NET_BIND"))
        resolveIpv4(bind, &s.bindAddress);
    return s;
}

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
        std::optional<WireFrame> hello;                // a Hello that waits for the host's Announce
        std::vector<std::vector<std::uint8_t>> held;   // what came behind it
    };

    struct Message {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        std::vector<std::uint8_t> bytes;
    };

    struct Found {
        NetGuid application{};
        NetSessionInfo info;
        std::uint32_t heard = 0;
    };

    enum class Phase { Idle, Joining, Joined, Playing, Lost };

    explicit State(NetSettings s) : settings(std::move(s)) {}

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
    std::uint32_t dropped = 0;

    // --- the I/O thread ---

    void startIo()
    {
        if (io.joinable())
            return;
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        stopping = false;
        io = std::thread([this] { run(); });
    }

    void stopIo()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake();
        if (io.joinable())
            io.join();
        if (wakeFd >= 0)
            ::close(wakeFd);
        wakeFd = -1;
    }

    void wake() const
    {
        if (wakeFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
        }
    }

    void run()
    {
        for (;;) {
            pollfd fds[4];
            nfds_t n = 0;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    return;
                if (enet)
                    fds[n++] = {enet->socket, POLLIN, 0};
                if (answering.isOpen())
                    fds[n++] = {answering.fd(), POLLIN, 0};
                if (asking.isOpen())
                    fds[n++] = {asking.fd(), POLLIN, 0};
            }
            fds[n++] = {wakeFd, POLLIN, 0};
            ::poll(fds, n, kPollMs);
            std::uint64_t drained = 0;
            [[maybe_unused]] const ssize_t r = ::read(wakeFd, &drained, sizeof drained);
            {
                std::lock_guard lock(mutex);
                service();
            }
            changed.notify_all();
        }
    }

    void service()
    {
        if (enet) {
            ENetEvent event;
            while (enet && enet_host_service(enet, &event, 0) > 0)
                handle(event);
        }
        readDiscovery();
        const std::uint32_t now = nowMs();
        // A peer that connects must say who it is, and a joiner must ask for
        // its player, within the handshake time.
        for (Link& l : links)
            if ((l.role == Link::Role::Unknown || l.role == Link::Role::Joiner) && l.peer && !l.closing &&
                now - l.since > settings.handshakeMs) {
                enet_peer_disconnect(l.peer, 0);
                l.closing = true;
            }
        if (enet)
            enet_host_flush(enet);
    }

    // --- links ---

    Link& addLink(ENetPeer* peer, Link::Role role)
    {
        links.push_back(Link{});
        Link& l = links.back();
        l.peer = peer;
        l.role = role;
        l.since = nowMs();
        peer->data = &l;
        enet_peer_timeout(peer, 0, settings.keepAliveMs, settings.keepAliveMs);
        enet_peer_ping_interval(peer, settings.heartbeatMs);
        return l;
    }

    void forgetLink(Link* l)
    {
        for (Member& m : members)
            if (m.link == l)
                m.link = nullptr;
        if (hostLink == l)
            hostLink = nullptr;
        if (l->peer)
            l->peer->data = nullptr;
        links.remove_if([l](const Link& x) { return &x == l; });
    }

    void dropLink(Link* l)
    {
        if (l->peer) {
            enet_peer_disconnect_later(l->peer, 0);
            l->peer->data = nullptr;
            l->peer = nullptr;
        }
        forgetLink(l);
    }

    void sendRaw(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable)
    {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (packet && enet_peer_send(peer, reliable ? kReliableChannel : kPlainChannel, packet) != 0)
            enet_packet_destroy(packet);
    }

    void sendFrame(Link& l, const WireFrame& f) { sendRaw(l.peer, encodeFrame(f), true); }

    void deliver(Member& m, const std::vector<std::uint8_t>& bytes, bool reliable)
    {
        if (m.link && m.link->connected && m.link->peer) {
            sendRaw(m.link->peer, bytes, reliable);
        } else if (reliable && m.backlog.size() < kBacklogLimit) {
            m.backlog.push_back(bytes);
        }
    }

    void linkMember(Member& m, Link& l)
    {
        m.link = &l;
        l.role = Link::Role::Member;
        l.playerId = m.info.id;
        if (!l.connected)
            return;
        while (!m.backlog.empty()) {
            sendRaw(l.peer, m.backlog.front(), true);
            m.backlog.pop_front();
        }
    }

    static Member memberOf(const WireMember& info)
    {
        Member m;
        m.info = info;
        return m;
    }

    Member* member(std::uint32_t id)
    {
        for (Member& m : members)
            if (m.info.id == id)
                return &m;
        return nullptr;
    }

    Member* localMember() { return localId ? member(localId) : nullptr; }

    std::uint32_t newPlayerId()
    {
        for (;;) {
            const auto id = static_cast<std::uint32_t>(randomWord());
            if (id != 0 && !member(id))
                return id;
        }
    }

    // --- messages for the game ---

    void queue(std::uint32_t from, std::vector<std::uint8_t> bytes)
    {
        if (inbox.size() >= kInboxLimit)
            return;
        inbox.push_back(Message{from, localId, std::move(bytes)});
    }

    void queueSystem(std::uint32_t type, const Member* about)
    {
        std::vector<std::uint8_t> bytes(about ? kSystemPlayerMessageSize : 4, 0);
        std::memcpy(bytes.data(), &type, 4);
        if (about) {
            std::memcpy(bytes.data() + 4, &about->info.id, 4);
            std::memcpy(bytes.data() + 8, about->info.name.data(), std::min<std::size_t>(about->info.name.size(), 63));
        }
        queue(DPID_SYSMSG, std::move(bytes));
    }

    // --- players coming and going ---

    void addAnnounced(const WireMember& info)
    {
        if (info.id == localId || member(info.id))
            return;
        members.push_back(memberOf(info));
        queueSystem(DPSYS_CREATEPLAYERORGROUP, &members.back());
        for (Link& l : links)
            if (l.hello && l.hello->member.id == info.id) {
                WireFrame hello = *l.hello;
                l.hello.reset();
                acceptHello(l, hello);
                break;
            }
    }

    void removePlayer(std::uint32_t id)
    {
        Member* m = member(id);
        if (!m || m->local)
            return;
        queueSystem(DPSYS_DESTROYPLAYERORGROUP, m);
        Link* l = m->link;
        members.erase(members.begin() + (m - members.data()));
        if (l)
            dropLink(l);
        if (isHost)
            broadcastFrame(leftFrame(id));
        if (id == hostId)
            takeOverFrom(id);
    }

    void takeOverFrom(std::uint32_t oldHost)
    {
        if (!(flags & DPSESSION_MIGRATEHOST) || members.empty()) {
            phase = Phase::Lost;
            queueSystem(DPSYS_SESSIONLOST, nullptr);
            return;
        }
        const Member* next = &*std::min_element(members.begin(), members.end(), [](const Member& a, const Member& b) {
            return a.info.order < b.info.order;
        });
        hostId = next->info.id;
        if (!next->local)
            return;
        isHost = true;
        for (const Member& m : members)
            nextOrder = std::max(nextOrder, m.info.order + 1);
        answering.listen(kAnyAddress, settings.discoveryPort);
        broadcastFrame(leftFrame(oldHost));
        queueSystem(DPSYS_HOST, nullptr);
    }

    void broadcastFrame(const WireFrame& f)
    {
        const std::vector<std::uint8_t> bytes = encodeFrame(f);
        for (Member& m : members)
            if (!m.local)
                deliver(m, bytes, true);
    }

    // --- frames from peers ---

    void handle(const ENetEvent& event)
    {
        Link* l = event.peer ? static_cast<Link*>(event.peer->data) : nullptr;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (!l) {
                addLink(event.peer, Link::Role::Unknown).connected = true;
                return;
            }
            l->connected = true;
            if (l->role == Link::Role::ToHost) {
                WireFrame join = frameOf(FrameKind::Join);
                join.application = application;
                join.instance = instance;
                sendFrame(*l, join);
            } else if (l->role == Link::Role::Member) {
                WireFrame hello = frameOf(FrameKind::Hello);
                hello.instance = instance;
                hello.member.id = localId;
                hello.member.key = localMember() ? localMember()->info.key : 0;
                sendFrame(*l, hello);
                if (Member* m = member(l->playerId))
                    linkMember(*m, *l);
            }
            return;
        case ENET_EVENT_TYPE_RECEIVE:
            if (l)
                receiveFrame(*l, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            return;
        case ENET_EVENT_TYPE_DISCONNECT:
            // ENet hands the peer's record to the next connection.
            event.peer->data = nullptr;
            if (l)
                linkLost(l);
            return;
        case ENET_EVENT_TYPE_NONE:
            return;
        }
    }

    void linkLost(Link* l)
    {
        l->peer = nullptr;
        if (l->role == Link::Role::ToHost && !refused) {
            refused = true;
            refusal = DPERR_NOCONNECTION;
        }
        const std::uint32_t id = l->role == Link::Role::Member ? l->playerId : 0;
        forgetLink(l);
        if (id)
            removePlayer(id);
        if (phase == Phase::Joined && !hostLink) {
            phase = Phase::Lost;
            queueSystem(DPSYS_SESSIONLOST, nullptr);
        }
    }

    void refuse(Link& l)
    {
        ++dropped;
        dropLink(&l);
    }

    void receiveFrame(Link& l, const std::uint8_t* data, std::size_t size)
    {
        std::optional<WireFrame> decoded = decodeFrame(data, size);
        if (!decoded || l.closing) {
            ++dropped;
            return;
        }
        WireFrame& f = *decoded;
        switch (l.role) {
        case Link::Role::Unknown: return fromUnknown(l, f, data, size);
        case Link::Role::Joiner: return fromJoiner(l, f);
        case Link::Role::ToHost: return fromHostBeforeWelcome(l, f);
        case Link::Role::Member: return fromMember(l, f);
        }
    }

    void fromUnknown(Link& l, WireFrame& f, const std::uint8_t* data, std::size_t size)
    {
        if (f.kind == FrameKind::Join && isHost && phase == Phase::Playing) {
            WireFrame answer = frameOf(FrameKind::Refuse);
            if (f.application != application || f.instance != instance) {
                answer.result = static_cast<std::uint32_t>(DPERR_NOSESSIONS);
            } else if (full()) {
                answer.result = static_cast<std::uint32_t>(DPERR_NONEWPLAYERS);
            } else {
                answer = frameOf(FrameKind::Accept);
                answer.instance = instance;
                answer.maxPlayers = maxPlayers;
                answer.flags = flags;
                answer.name = sessionName;
                l.role = Link::Role::Joiner;
                sendFrame(l, answer);
                return;
            }
            sendFrame(l, answer);
            enet_peer_disconnect_later(l.peer, 0);
            return;
        }
        if (f.kind == FrameKind::Hello && !l.hello && f.instance == instance && phase == Phase::Playing)
            return acceptHello(l, f);
        // Frames behind a Hello that waits for the host's word on its sender.
        if (l.hello && l.held.size() < kHeldLimit) {
            l.held.emplace_back(data, data + size);
            return;
        }
        refuse(l);
    }

    void acceptHello(Link& l, const WireFrame& hello)
    {
        Member* m = member(hello.member.id);
        if (!m) {
            l.hello = hello;  // the host's Announce of this player may still be on its way
            return;
        }
        if (m->local || m->link || m->info.key != hello.member.key || m->info.address != peerAddress(l.peer) ||
            m->info.port != l.peer->address.port)
            return refuse(l);
        linkMember(*m, l);
        std::vector<std::vector<std::uint8_t>> held = std::move(l.held);
        for (const auto& bytes : held)
            receiveFrame(l, bytes.data(), bytes.size());
    }

    bool full() const
    {
        const std::size_t limit = maxPlayers ? std::min<std::size_t>(maxPlayers, kMaxMembers) : kMaxMembers;
        return members.size() >= limit;
    }

    void fromJoiner(Link& l, const WireFrame& f)
    {
        if (f.kind != FrameKind::Player || !isHost)
            return refuse(l);
        if (full()) {
            WireFrame no = frameOf(FrameKind::Refuse);
            no.result = static_cast<std::uint32_t>(DPERR_NONEWPLAYERS);
            sendFrame(l, no);
            enet_peer_disconnect_later(l.peer, 0);
            return;
        }
        Member m;
        m.info.id = newPlayerId();
        m.info.order = nextOrder++;
        m.info.address = peerAddress(l.peer);
        m.info.port = l.peer->address.port;
        m.info.key = randomWord();
        m.info.name = f.name;
        WireFrame welcome = frameOf(FrameKind::Welcome);
        welcome.member = m.info;
        welcome.hostId = localId;
        for (const Member& other : members) {
            WireMember info = other.info;
            info.key = 0;
            welcome.members.push_back(info);
        }
        sendFrame(l, welcome);
        WireFrame announce = frameOf(FrameKind::Announce);
        announce.member = m.info;
        broadcastFrame(announce);
        members.push_back(std::move(m));
        linkMember(members.back(), l);
        queueSystem(DPSYS_CREATEPLAYERORGROUP, &members.back());
    }

    void fromHostBeforeWelcome(Link& l, const WireFrame& f)
    {
        if (f.kind == FrameKind::Accept && !accepted && !refused && f.instance == instance) {
            accepted = true;
            maxPlayers = f.maxPlayers;
            flags = f.flags;
            sessionName = f.name;
            return;
        }
        if (f.kind == FrameKind::Refuse && !refused) {
            refused = true;
            refusal = static_cast<NetResult>(f.result >= 0x80000000u ? f.result : static_cast<std::uint32_t>(DPERR_GENERIC));
            return;
        }
        if (f.kind == FrameKind::Welcome && accepted && !refused && localId == 0) {
            localId = f.member.id;
            hostId = f.hostId;
            Member self;
            self.info = f.member;
            self.info.name = pendingName;
            self.local = true;
            members.push_back(self);
            for (const WireMember& info : f.members) {
                if (member(info.id) || info.id == localId)
                    continue;
                members.push_back(memberOf(info));
                if (info.id == hostId)
                    continue;
                ENetAddress to{ENET_HOST_TO_NET_32(info.address), info.port};
                if (ENetPeer* peer = enet_host_connect(enet, &to, 2, 0)) {
                    Link& link = addLink(peer, Link::Role::Member);
                    link.playerId = info.id;
                    members.back().link = &link;
                }
            }
            if (Member* host = member(hostId)) {
                linkMember(*host, l);
                welcomed = true;
                phase = Phase::Playing;
                return;
            }
            refused = true;
            refusal = DPERR_CANTCREATEPLAYER;
            return;
        }
        ++dropped;
    }

    void fromMember(Link& l, const WireFrame& f)
    {
        const std::uint32_t from = l.playerId;
        switch (f.kind) {
        case FrameKind::App:
            if (phase == Phase::Playing)
                queue(from, f.payload);
            return;
        case FrameKind::Bye: removePlayer(from); return;
        case FrameKind::Left:
            if (from == hostId && f.id != localId)
                return removePlayer(f.id);
            break;
        case FrameKind::Announce:
            if (from == hostId && !isHost)
                return addAnnounced(f.member);
            break;
        default: break;
        }
        ++dropped;
    }

    // --- discovery ---

    void readDiscovery()
    {
        std::uint8_t buffer[kMaxFrame];
        std::size_t size = 0;
        std::uint32_t from = 0;
        std::uint16_t port = 0;
        while (answering.receive(buffer, sizeof buffer, &size, &from, &port)) {
            const std::optional<NetGuid> asked = decodeDiscoveryRequest(buffer, size);
            if (!asked || *asked != application || !isHost || phase != Phase::Playing || !enet)
                continue;
            DiscoveryReply reply;
            reply.application = application;
            reply.instance = instance;
            reply.players = static_cast<std::uint32_t>(members.size());
            reply.maxPlayers = maxPlayers;
            reply.port = enet->address.port;
            reply.name = sessionName;
            const std::vector<std::uint8_t> bytes = encodeDiscoveryReply(reply);
            answering.sendTo(from, port, bytes.data(), bytes.size());
        }
        while (asking.receive(buffer, sizeof buffer, &size, &from, &port)) {
            const std::optional<DiscoveryReply> reply = decodeDiscoveryReply(buffer, size);
            if (!reply || reply->application != searchApplication)
                continue;
            Found& entry = found[reply->instance];
            entry.application = reply->application;
            entry.info = NetSessionInfo{reply->instance, reply->name, reply->players, reply->maxPlayers, from, reply->port};
            entry.heard = nowMs();
        }
    }

    void ask(const NetGuid& app)
    {
        if (!asking.isOpen())
            asking.openForAsking(settings.bindAddress);
        searchApplication = app;
        const std::vector<std::uint8_t> request = encodeDiscoveryRequest(app);
        for (std::uint32_t target : searchTargets)
            asking.sendTo(target, searchPort, request.data(), request.size());
        wake();
    }

    // --- opening and closing ---

    bool openEnet()
    {
        if (enet)
            return true;
        initEnetOnce();
        ENetAddress address{ENET_HOST_TO_NET_32(settings.bindAddress), 0};
        enet = enet_host_create(&address, kMaxMembers + 8, 2, 0, 0);
        if (!enet)
            return false;
        enet->maximumPacketSize = kMaxFrame;
        enet->maximumWaitingData = kMaxFrame * 64;
        return true;
    }

    void reset()
    {
        if (enet) {
            for (ENetPeer* p = enet->peers; p < enet->peers + enet->peerCount; ++p)
                if (p->state != ENET_PEER_STATE_DISCONNECTED) {
                    enet_peer_disconnect(p, 0);
                    p->data = nullptr;
                }
            enet_host_flush(enet);
            enet_host_destroy(enet);
            enet = nullptr;
        }
        answering.close();
        links.clear();
        members.clear();
        inbox.clear();
        phase = Phase::Idle;
        isHost = false;
        localId = hostId = 0;
        nextOrder = 0;
        hostLink = nullptr;
        accepted = refused = welcomed = false;
        refusal = DP_OK;
    }

    template <class Done>
    bool waitFor(std::unique_lock<std::mutex>& lock, std::uint32_t ms, Done done)
    {
        wake();
        return changed.wait_for(lock, std::chrono::milliseconds(ms), done);
    }

    std::string pendingName;
};

bool NetSession::providerAvailable(NetProvider provider) { return provider == NetProvider::TcpIp; }

NetSession::NetSession(NetSettings settings) : state_(std::make_unique<State>(std::move(settings))) {}

NetSession::~NetSession()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->reset();
    }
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
        s.searchTargets = s.settings.broadcast.empty() ? defaultBroadcastAddresses() : s.settings.broadcast;
    } else {
        std::uint32_t a = 0;
        if (!parseEndpoint(address, s.settings.discoveryPort, &a, &s.searchPort))
            return DPERR_INVALIDPARAMS;
        s.searchTargets.push_back(a);
    }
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
    if (instance == NetGuid{} || at == s.found.end())
        return DPERR_NOSESSIONS;
    if (!s.openEnet())
        return DPERR_UNAVAILABLE;
    s.application = at->second.application;
    s.instance = instance;
    ENetAddress to{ENET_HOST_TO_NET_32(at->second.info.address), at->second.info.port};
    ENetPeer* peer = enet_host_connect(s.enet, &to, 2, 0);
    if (!peer) {
        s.reset();
        return DPERR_NOCONNECTION;
    }
    s.hostLink = &s.addLink(peer, State::Link::Role::ToHost);
    s.phase = State::Phase::Joining;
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

NetResult NetSession::createPlayer(std::string_view name, std::uint32_t* id)
{
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    const std::string shortName = boundedText(name, kMaxPlayerName);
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
    if (!answered || !s.welcomed) {
        const NetResult result = s.refused ? s.refusal : DPERR_CANTCREATEPLAYER;
        s.reset();
        return result;
    }
    // The others hear of this player from the host; give the links to them a
    // moment, but what waits for one goes out when it comes up.
    s.waitFor(lock, s.settings.handshakeMs, [&] {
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
    s.broadcastFrame(frameOf(FrameKind::Bye));
    if (s.enet)
        enet_host_flush(s.enet);
    s.members.erase(std::remove_if(s.members.begin(), s.members.end(), [](const State::Member& m) { return m.local; }),
                    s.members.end());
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
        const std::uint32_t now = nowMs();
        for (auto it = s.found.begin(); it != s.found.end();)
            if (it->second.application != application || now - it->second.heard > kFoundLifetimeMs)
                it = s.found.erase(it);
            else
                ++it;
        if (!(flags & DPENUMSESSIONS_ASYNC))
            s.found.clear();
        s.ask(application);
        if (!(flags & DPENUMSESSIONS_ASYNC)) {
            s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.stopping; });
        }
        for (const auto& [guid, entry] : s.found) {
            const NetSessionInfo& info = entry.info;
            const bool full = info.maxPlayers && info.players >= info.maxPlayers;
            if (!(flags & DPENUMSESSIONS_AVAILABLE) || !full)
                list.push_back(info);
        }
    }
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
    const std::vector<std::uint8_t> frame = encodeFrame(app);
    const bool reliable = (flags & DPSEND_GUARANTEED) != 0;
    if (to == DPID_ALLPLAYERS) {
        for (State::Member& m : s.members)
            if (!m.local)
                s.deliver(m, frame, reliable);
    } else if (to != s.localId) {
        State::Member* m = s.member(to);
        if (!m)
            return DPERR_INVALIDPLAYER;
        s.deliver(*m, frame, reliable);
    }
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
    if (s.inbox.empty())
        return DPERR_NOMESSAGES;
    const State::Message& m = s.inbox.front();
    if (!buffer || *size < m.bytes.size()) {
        *size = static_cast<std::uint32_t>(m.bytes.size());
        return DPERR_BUFFERTOOSMALL;
    }
    std::memcpy(buffer, m.bytes.data(), m.bytes.size());
    *size = static_cast<std::uint32_t>(m.bytes.size());
    *from = m.from;
    *to = m.to;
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

std::uint32_t NetSession::droppedFrames() const
{
    std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

}  // namespace host
