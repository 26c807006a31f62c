/*
 * Turns ENet events into players, frames and messages for the game. The Link kept in a peer's data
 * leads from an event to receiveFrame, which picks a handler by the link's role; the handlers move
 * that role on until the link belongs to a player. A player who is announced or leaves changes the
 * member list and puts a system message in the inbox, and the loss of the host leads on to a
 * successor or to a lost session. Dropping a link destroys its Link object, so callers must be
 * done with it by then. All of it works on the shared State and expects its mutex to be held.
 */
#include "host/net_session_state.h"

#include <algorithm>

namespace host {

using namespace session_detail;

void NetSession::State::addAnnounced(const WireMember& info)
{
    if (info.id == localId || member(info.id))
        return;
    // The member goes in before a waiting Hello is replayed, because acceptHello looks its sender
    // up by id and would only put the Hello back.
    members.push_back(memberOf(info));
    trace("the host announces " + about(info));
    queueSystem(DPSYS_CREATEPLAYERORGROUP, &members.back());
    for (Link& l : links)
        if (l.hello && l.hello->member.id == info.id) {
            // A copy, since the reset destroys the stored one. acceptHello may refuse the link and
            // erase it from the list, so the loop has to end right after it.
            WireFrame hello = *l.hello;
            l.hello.reset();
            acceptHello(l, hello);
            break;
        }
}

// An unknown id is ignored, so several reports of the same departure count once. The local player
// is never removed here.
void NetSession::State::removePlayer(std::uint32_t id)
{
    Member* m = member(id);
    if (!m || m->local)
        return;
    trace("player " + std::to_string(id) + " leaves");
    // The message copies the id and name out of m, and the link is read from it, before the erase
    // leaves m pointing at another member or past the end.
    queueSystem(DPSYS_DESTROYPLAYERORGROUP, m);
    Link* l = m->link;
    members.erase(members.begin() + (m - members.data()));
    if (l)
        dropLink(l);
    // The player is out of the list by now, so the frame reaches only those who remain, and
    // successorOf chooses among them.
    if (isHost)
        broadcastFrame(leftFrame(id));
    if (id == hostId)
        takeOverFrom(id);
}

// The lowest order wins: with 0 leaving and 2 and 1 left, the player of order 1 is next. The
// leaving id is skipped because fromMember asks while the old host is still listed.
std::uint32_t NetSession::State::successorOf(std::uint32_t leaving) const
{
    const Member* next = nullptr;
    for (const Member& m : members)
        if (m.info.id != leaving && (!next || m.info.order < next->info.order))
            next = &m;
    return next ? next->info.id : 0;
}

// Nobody votes: each player works out the successor from the orders it holds. The new hostId is
// stored even when another player takes over, since fromMember accepts announcements from that id
// alone.
void NetSession::State::takeOverFrom(std::uint32_t oldHost)
{
    if (!(flags & DPSESSION_MIGRATEHOST) || members.empty()) {
        phase = Phase::Lost;
        queueSystem(DPSYS_SESSIONLOST, nullptr);
        return;
    }
    hostId = successorOf(oldHost);
    trace("the host " + std::to_string(oldHost) + " is followed by " + std::to_string(hostId));
    const Member* next = member(hostId);
    if (!next->local)
        return;
    isHost = true;
    // New joiners must rank behind everyone present: with orders 1, 2 and 4 the next one given is
    // 5.
    for (const Member& m : members)
        nextOrder = std::max(nextOrder, m.info.order + 1);
    answering.listen(kAnyAddress, settings.discoveryPort);
    // removePlayer sent no Left for the old host, as isHost was still false then, so it goes out
    // here.
    broadcastFrame(leftFrame(oldHost));
    queueSystem(DPSYS_HOST, nullptr);
}

// Encoded once for all. A member whose link is not open yet gets the frame into his backlog, up to
// its limit.
void NetSession::State::broadcastFrame(const WireFrame& f)
{
    const std::vector<std::uint8_t> bytes = encodeFrame(f);
    for (Member& m : members)
        if (!m.local)
            deliver(m, bytes, true);
}

void NetSession::State::handle(const ENetEvent& event)
{
    Link* l = event.peer ? static_cast<Link*>(event.peer->data) : nullptr;
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        keepPlainPackets(event.peer);
        if (!l) {
            // No Link means that the peer opened this connection; it stays Unknown until its first
            // frame says what it wants.
            addLink(event.peer, Link::Role::Unknown).connected = true;
            return;
        }
        l->connected = true;
        l->heard = now();
        if (l->role == Link::Role::ToHost) {
            WireFrame join = frameOf(FrameKind::Join);
            join.application = application;
            join.instance = instance;
            sendFrame(*l, join);
        } else if (l->role == Link::Role::Member) {
            // The Hello must go out before linkMember sends the backlog: the other end holds
            // frames only behind a Hello and refuses a link that starts with anything else.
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
        if (l) {
            l->heard = now();
            receiveFrame(*l, event.packet->data, event.packet->dataLength,
                         (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
        }
        // The receiver of the event owns the packet, so it is freed even when no link wanted it;
        // whoever needs the bytes later has to copy them.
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

// ENet holds back plain packets on a link whose answers come slower than
// they did, as a busy copy's do, and drops them. The session's plain
// messages are few and small, and one that is dropped so (a colour table)
// is not sent again; only the network may lose them. Both ends of the link
// are told, so that a peer's plain messages to this one go too.
void NetSession::State::keepPlainPackets(ENetPeer* peer)
{
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

// Once welcomed, the link to the host has the Member role too, so its loss goes through
// removePlayer and may hand the host's place on. The first refusal recorded is kept.
void NetSession::State::linkLost(Link* l)
{
    l->peer = nullptr;
    // A host whose link never opened did not answer; one that answered and
    // went could not be reached.
    if (l->role == Link::Role::ToHost && !refused) {
        refused = true;
        refusal = l->connected ? DPERR_NOCONNECTION : DPERR_TIMEOUT;
    }
    const std::uint32_t id = l->role == Link::Role::Member ? l->playerId : 0;
    if (id)
        trace("the link to player " + std::to_string(id) + " is lost");
    // The id was copied because this destroys the Link. It also clears the member's pointer to it,
    // so removePlayer does not drop the link a second time.
    forgetLink(l);
    if (id)
        removePlayer(id);
    if (phase == Phase::Joined && !hostLink) {
        phase = Phase::Lost;
        queueSystem(DPSYS_SESSIONLOST, nullptr);
    }
}

// The Link is gone when this returns, so the caller must not touch l again.
void NetSession::State::refuse(Link& l)
{
    ++dropped;
    dropLink(&l);
}

void NetSession::State::receiveFrame(Link& l, const std::uint8_t* data, std::size_t size, bool guaranteed)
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
    case Link::Role::Member: return fromMember(l, f, guaranteed);
    }
}

void NetSession::State::fromUnknown(Link& l, WireFrame& f, const std::uint8_t* data, std::size_t size)
{
    if (f.kind == FrameKind::Join && isHost && phase == Phase::Playing) {
        WireFrame answer = frameOf(FrameKind::Refuse);
        if (f.application != application || f.instance != instance) {
            answer.result = static_cast<std::uint32_t>(DPERR_NOSESSIONS);
        } else if (full()) {
            // Accepting does not reserve a place; fromJoiner checks again when the player is
            // really made.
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
        // Closes only after the queued answer has gone out; a plain disconnect would throw the
        // Refuse away.
        enet_peer_disconnect_later(l.peer, 0);
        return;
    }
    if (f.kind == FrameKind::Hello && !l.hello && f.instance == instance && phase == Phase::Playing)
        return acceptHello(l, f);
    // Frames behind a Hello that waits for the host's word on its sender.
    if (l.hello && l.held.size() < kHeldLimit) {
        // Copied, since the packet is freed once its event is handled. With a limit of 64, the
        // 65th frame behind a waiting Hello gets the link refused.
        l.held.emplace_back(data, data + size);
        return;
    }
    refuse(l);
}

void NetSession::State::acceptHello(Link& l, const WireFrame& hello)
{
    Member* m = member(hello.member.id);
    if (!m) {
        l.hello = hello;  // the host's Announce of this player may still be on its way
        return;
    }
    // The sender must be a remote player without a link, and show the key, address and port the
    // host gave for him. ENet uses one socket for all its links, so the port the host saw is
    // expected here too.
    if (m->local || m->link || m->info.key != hello.member.key || m->info.address != peerAddress(l.peer) ||
        m->info.port != l.peer->address.port) {
        trace("a link that says it is player " + std::to_string(hello.member.id) + " is refused");
        return refuse(l);
    }
    // The role has to be Member before the held frames run, as receiveFrame chooses their handler
    // by it.
    linkMember(*m, l);
    std::vector<std::vector<std::uint8_t>> held = std::move(l.held);
    for (const auto& bytes : held)
        receiveFrame(l, bytes.data(), bytes.size());
}

bool NetSession::State::full() const
{
    // A maxPlayers of 0 sets no limit of its own, leaving kMaxMembers. The local player counts as
    // a member.
    const std::size_t limit = maxPlayers ? std::min<std::size_t>(maxPlayers, kMaxMembers) : kMaxMembers;
    return members.size() >= limit;
}

void NetSession::State::fromJoiner(Link& l, const WireFrame& f)
{
    if (f.kind != FrameKind::Player || !isHost)
        return refuse(l);
    // Others may have joined since the Accept: with room for 4 and 3 present, two joiners can both
    // be accepted, and the slower one is turned away here.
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
        // The newcomer opens the links to the earlier players itself and so has no Hello of theirs
        // to check; their keys are not passed on.
        info.key = 0;
        welcome.members.push_back(info);
    }
    sendFrame(l, welcome);
    WireFrame announce = frameOf(FrameKind::Announce);
    announce.member = m.info;
    // Sent before the newcomer is added, so that he gets no Announce of himself.
    broadcastFrame(announce);
    trace("a joiner becomes " + about(m.info));
    members.push_back(std::move(m));
    linkMember(members.back(), l);
    queueSystem(DPSYS_CREATEPLAYERORGROUP, &members.back());
}

void NetSession::State::fromHostBeforeWelcome(Link& l, const WireFrame& f)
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
        // Only values with the top bit set are failures; anything else, such as 0, becomes
        // DPERR_GENERIC, so a refusal cannot read as success.
        refusal = static_cast<NetResult>(f.result >= 0x80000000u ? f.result : static_cast<std::uint32_t>(DPERR_GENERIC));
        return;
    }
    // Counts only after an Accept and while there is no local id, so a second Welcome cannot make
    // a second player.
    if (f.kind == FrameKind::Welcome && accepted && !refused && localId == 0) {
        localId = f.member.id;
        hostId = f.hostId;
        Member self;
        self.info = f.member;
        self.info.name = pendingName;
        self.local = true;
        members.push_back(self);
        trace("welcomed as " + about(self.info) + " by the host " + std::to_string(hostId));
        for (const WireMember& info : f.members) {
            trace("the host names " + about(info));
            if (member(info.id) || info.id == localId)
                continue;
            members.push_back(memberOf(info));
            // The host is reached over the link this frame came on. The others are dialled below,
            // and handle sends each the Hello once its link opens.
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
        // A Welcome whose host is not among the players it names leaves nobody to link to, so the
        // join fails.
        refused = true;
        refusal = DPERR_CANTCREATEPLAYER;
        return;
    }
    ++dropped;
}

void NetSession::State::fromMember(Link& l, const WireFrame& f, bool guaranteed)
{
    const std::uint32_t from = l.playerId;
    switch (f.kind) {
    case FrameKind::App:
        // Outside Playing, game messages are ignored without being counted as dropped.
        if (phase == Phase::Playing)
            queue(from, f.payload, guaranteed);
        return;
    case FrameKind::Bye:
        trace("player " + std::to_string(from) + " says goodbye");
        removePlayer(from);
        return;
    case FrameKind::Left:
        trace("player " + std::to_string(from) + " says player " + std::to_string(f.id) + " left");
        if (from == hostId && f.id != localId)
            return removePlayer(f.id);
        // A host that went without a word (a crash) is found gone by each
        // player on his own time. The one who takes over says so at once, and
        // what he says next as the host must count: the old host goes first,
        // for a player who no longer hears the host himself. A host who still
        // answers stays, whoever says otherwise.
        if (f.id == hostId && from == successorOf(hostId) && lostTouchWith(hostId))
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

// Before its own links time out one by one, each making the next player the
// host in its eyes until it hosts a session of its own, the player leaves
// them all and stops answering searches: the session goes on without it.
void NetSession::State::droppedForSilence()
{
    const bool alone = std::all_of(members.begin(), members.end(), [](const Member& m) { return m.local; });
    if (phase != Phase::Playing || alone)
        return;
    trace("dropped for silence");
    // dropLink erases the front entry, which ends the loop. It does not go through removePlayer,
    // so no takeover starts and the game hears of one lost session instead of each player leaving.
    while (!links.empty())
        dropLink(&links.front());
    members.erase(std::remove_if(members.begin(), members.end(), [](const Member& m) { return !m.local; }),
                  members.end());
    answering.close();
    isHost = false;
    // wasAway may call this again within the same round; with the phase no longer Playing, the
    // repeat returns early.
    phase = Phase::Lost;
    queueSystem(DPSYS_SESSIONLOST, nullptr);
}

}  // namespace host
