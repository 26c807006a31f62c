#include "host/net_session_state.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace host {

using namespace session_detail;

namespace {

void initEnetOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

}  // namespace

void NetSession::State::startIo()
{
    if (io.joinable())
        return;
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    stopping = false;
    io = std::thread([this] { run(); });
}

void NetSession::State::stopIo()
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

void NetSession::State::wake() const
{
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
}

void NetSession::State::run()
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

void NetSession::State::service()
{
    const std::uint32_t ran = session_detail::steadyMs();
    wasAway();
    lastService = ran;
    if (enet) {
        ENetEvent event;
        while (enet && enet_host_service(enet, &event, 0) > 0) {
            // ENet's own time-out of a link may be what a stop in the
            // middle of this round brought.
            wasAway();
            handle(event);
            keepRoomForNewcomers();
        }
        keepRoomForNewcomers();
    }
    dropFlooders();
    dropSilentLinks();
    readDiscovery();
    const std::uint32_t t = now();
    // A peer that connects must say who it is, and a joiner must ask for
    // its player, within the handshake time.
    for (Link& l : links)
        if ((l.role == Link::Role::Unknown || l.role == Link::Role::Joiner) && l.peer && !l.closing &&
            t - l.since > settings.handshakeMs) {
            enet_peer_disconnect(l.peer, 0);
            l.closing = true;
        }
    if (enet)
        enet_host_flush(enet);
}

// ENet pings a link that has been quiet for a heartbeat, and a peer that is
// there acknowledges the ping: its acknowledgements and frames are what it
// says. (ENet's own time-out comes at the first resend after the keep-alive
// time, up to twice as late, so the session keeps the time itself.)
void NetSession::State::noteAnswers(Link& l)
{
    if (l.peer && l.peer->lastReceiveTime != l.lastAck) {
        l.lastAck = l.peer->lastReceiveTime;
        l.heard = now();
    }
}

// This thread answers for the links: when it has not run for the keep-alive
// time (the program was stopped, the machine slept), the others have not
// heard this player for as long and have dropped it. The time counts from
// the start of the round, so that a stop in the middle of one is found
// before anything in it takes the others' silence for their going.
// The real clock, not the settings' one: a test that steps that clock has
// not stopped this thread.
bool NetSession::State::wasAway()
{
    if (lastService == 0 || session_detail::steadyMs() - lastService <= settings.keepAliveMs)
        return false;
    droppedForSilence();
    return true;
}

void NetSession::State::dropSilentLinks()
{
    for (Link& l : links)
        noteAnswers(l);
    const std::uint32_t t = now();
    for (;;) {
        const auto silent = std::find_if(links.begin(), links.end(),
                                         [&](const Link& l) { return l.peer && t - l.heard > settings.keepAliveMs; });
        if (silent == links.end() || wasAway())
            return;
        // Told without waiting for an answer, so that a peer that comes back
        // (a copy that was stopped) learns it is out.
        ENetPeer* peer = silent->peer;
        trace("the link to player " + std::to_string(silent->playerId) + " was silent for the keep-alive");
        peer->data = nullptr;
        enet_peer_disconnect_now(peer, 0);
        linkLost(&*silent);
    }
}

void NetSession::State::keepRoomForNewcomers()
{
    if (!enet)
        return;
    for (;;) {
        std::size_t free = 0;
        for (const ENetPeer* p = enet->peers; p < enet->peers + enet->peerCount; ++p)
            free += p->state == ENET_PEER_STATE_DISCONNECTED;
        if (free >= kFreeLinks || !letGoOfAHalfOpenLink())
            return;
    }
}

// What goes first: a link this player has let go of already, then one whose
// peer has not said who it is, then one that is still being opened to us,
// then a joiner that has not asked for his player or a player whose word
// from the host is still to come; the oldest of its kind. A player's link,
// and one this player opened itself, never goes.
bool NetSession::State::letGoOfAHalfOpenLink()
{
    enum Rank { LetGo, Unknown, Arriving, Joiner, Kept };
    auto disconnecting = [](const ENetPeer* p) {
        return p->state == ENET_PEER_STATE_DISCONNECT_LATER || p->state == ENET_PEER_STATE_DISCONNECTING ||
               p->state == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT;
    };
    Rank best = Kept;
    std::uint32_t bestAge = 0;
    ENetPeer* victim = nullptr;
    const std::uint32_t t = now();
    for (ENetPeer* p = enet->peers; p < enet->peers + enet->peerCount; ++p) {
        if (p->state == ENET_PEER_STATE_DISCONNECTED || p->state == ENET_PEER_STATE_ZOMBIE)
            continue;
        const Link* l = static_cast<const Link*>(p->data);
        Rank rank = Kept;
        std::uint32_t age = 0;
        if (!l) {
            rank = disconnecting(p) ? LetGo : Arriving;
            age = enet->serviceTime - p->lastReceiveTime;
        } else if (l->role == Link::Role::Unknown || l->role == Link::Role::Joiner) {
            rank = l->closing ? LetGo : l->role == Link::Role::Unknown && !l->hello ? Unknown : Joiner;
            age = t - l->since;
        }
        if (rank < best || (rank == best && rank != Kept && age > bestAge)) {
            best = rank;
            bestAge = age;
            victim = p;
        }
    }
    if (!victim)
        return false;
    Link* l = static_cast<Link*>(victim->data);
    victim->data = nullptr;
    enet_peer_disconnect_now(victim, 0);
    if (l)
        linkLost(l);
    return true;
}

bool NetSession::State::lostTouchWith(std::uint32_t id)
{
    const Member* m = member(id);
    if (!m || !m->link || !m->link->connected || !m->link->peer)
        return true;
    noteAnswers(*m->link);
    return now() - m->link->heard > std::min(settings.keepAliveMs, 3 * settings.heartbeatMs);
}

NetSession::State::Link& NetSession::State::addLink(ENetPeer* peer, Link::Role role)
{
    links.push_back(Link{});
    Link& l = links.back();
    l.peer = peer;
    l.role = role;
    l.since = l.heard = now();
    peer->data = &l;
    enet_peer_timeout(peer, 0, settings.keepAliveMs, settings.keepAliveMs);
    enet_peer_ping_interval(peer, settings.heartbeatMs);
    return l;
}

void NetSession::State::forgetLink(Link* l)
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

void NetSession::State::dropLink(Link* l)
{
    if (l->peer) {
        enet_peer_disconnect_later(l->peer, 0);
        l->peer->data = nullptr;
        l->peer = nullptr;
    }
    forgetLink(l);
}

void NetSession::State::sendRaw(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable)
{
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(peer, reliable ? kReliableChannel : kPlainChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void NetSession::State::deliver(Member& m, const std::vector<std::uint8_t>& bytes, bool reliable)
{
    if (m.link && m.link->connected && m.link->peer) {
        sendRaw(m.link->peer, bytes, reliable);
    } else if (reliable && m.backlog.size() < kBacklogLimit) {
        m.backlog.push_back(bytes);
    }
}

void NetSession::State::linkMember(Member& m, Link& l)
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

NetSession::State::Member* NetSession::State::member(std::uint32_t id)
{
    for (Member& m : members)
        if (m.info.id == id)
            return &m;
    return nullptr;
}

std::uint32_t NetSession::State::newPlayerId()
{
    for (;;) {
        const auto id = static_cast<std::uint32_t>(randomWord());
        if (id != 0 && !member(id))
            return id;
    }
}

void NetSession::State::queue(std::uint32_t from, std::vector<std::uint8_t> bytes, bool guaranteed)
{
    if (from != DPID_SYSMSG) {
        if (std::find(flooding.begin(), flooding.end(), from) != flooding.end())
            return;
        if (inbox.size() >= kInboxLimit && !makeRoom(from, guaranteed))
            return;
    }
    inbox.push_back(Message{from, localId, std::move(bytes), guaranteed});
}

// The inbox is full. A plain message may be lost, so the oldest plain one
// makes room. When only guaranteed ones wait, the player who has the most of
// them waiting floods the game: all he sent goes, and so does he, once the
// frames at hand are handled. False when the new message is not to be kept.
bool NetSession::State::makeRoom(std::uint32_t from, bool guaranteed)
{
    const auto plain = std::find_if(inbox.begin(), inbox.end(), [](const Message& m) { return !m.guaranteed; });
    if (plain != inbox.end()) {
        inbox.erase(plain);
        return true;
    }
    if (!guaranteed)
        return false;
    std::map<std::uint32_t, std::size_t> waiting;
    for (const Message& m : inbox)
        if (m.from != DPID_SYSMSG)
            ++waiting[m.from];
    std::uint32_t flooder = from;
    std::size_t most = waiting[from] + 1;
    for (const auto& [id, count] : waiting)
        if (count > most) {
            flooder = id;
            most = count;
        }
    inbox.erase(std::remove_if(inbox.begin(), inbox.end(), [&](const Message& m) { return m.from == flooder; }),
                inbox.end());
    flooding.push_back(flooder);
    if (settings.log) {
        const Member* m = member(flooder);
        settings.log("Dropped player " + std::to_string(flooder) + " (\"" + (m ? m->info.name : std::string()) +
                     "\"): more than " + std::to_string(kInboxLimit) + " of his guaranteed messages were waiting");
    }
    return flooder != from;
}

// A flooding host leaves this player without a session; any other player is
// dropped as if he had gone.
void NetSession::State::dropFlooders()
{
    const std::vector<std::uint32_t> ids = std::move(flooding);
    flooding.clear();
    for (std::uint32_t id : ids) {
        if (id == hostId && !isHost) {
            if (Member* host = member(id); host && host->link)
                dropLink(host->link);
            members.erase(std::remove_if(members.begin(), members.end(), [&](const Member& m) { return m.info.id == id; }),
                          members.end());
            phase = Phase::Lost;
            queueSystem(DPSYS_SESSIONLOST, nullptr);
            continue;
        }
        removePlayer(id);
    }
}

void NetSession::State::queueSystem(std::uint32_t type, const Member* about)
{
    std::vector<std::uint8_t> bytes(about ? kSystemPlayerMessageSize : 4, 0);
    std::memcpy(bytes.data(), &type, 4);
    if (about) {
        std::memcpy(bytes.data() + 4, &about->info.id, 4);
        std::memcpy(bytes.data() + 8, about->info.name.data(), std::min<std::size_t>(about->info.name.size(), 63));
    }
    queue(DPID_SYSMSG, std::move(bytes));
}

void NetSession::State::readDiscovery()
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
        entry.heard = now();
    }
}

void NetSession::State::ask(const NetGuid& app)
{
    if (!asking.isOpen())
        asking.openForAsking(settings.bindAddress);
    searchApplication = app;
    const std::vector<std::uint8_t> request = encodeDiscoveryRequest(app);
    for (std::uint32_t target : searchTargets)
        asking.sendTo(target, searchPort, request.data(), request.size());
    wake();
}

bool NetSession::State::openEnet()
{
    if (enet)
        return true;
    initEnetOnce();
    ENetAddress address{ENET_HOST_TO_NET_32(settings.bindAddress), 0};
    enet = enet_host_create(&address, kLinkSlots, 2, 0, 0);
    if (!enet)
        return false;
    enet->maximumPacketSize = kMaxFrame;
    enet->maximumWaitingData = kMaxFrame * 64;
    return true;
}

void NetSession::State::reset()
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

}  // namespace host
