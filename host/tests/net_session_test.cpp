#include "host/net_discovery.h"
#include "host/net_session.h"
#include "host/net_wire.h"
#include "host/tests/net_testing.h"
#include "host/tests/free_port.h"
#include "host/tests/raw_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace host {
namespace {

using testing::eventually;
using testing::frame;
using testing::RawPeer;
using testing::Received;
using testing::TestPeer;
using testing::text;

TEST(NetSession, OnlyTcpIpIsAvailable)
{
    const testing::ReservedUdpPort port;
    EXPECT_TRUE(NetSession::providerAvailable(NetProvider::TcpIp));
    EXPECT_FALSE(NetSession::providerAvailable(NetProvider::Ipx));
    NetSession s(testing::loopbackSettings(port));
    EXPECT_EQ(s.initializeConnection(NetProvider::Ipx, ""), DPERR_UNAVAILABLE);
    EXPECT_EQ(s.create(randomGuid(), "x", 4, 0), DPERR_UNINITIALIZED);
    EXPECT_EQ(s.initializeConnection(NetProvider::TcpIp, ""), DP_OK);
    EXPECT_EQ(s.initializeConnection(NetProvider::TcpIp, ""), DPERR_ALREADYINITIALIZED);
}

// Four players find one session by broadcast on loopback; ids are unique and
// nonzero, names are known everywhere, and only players that come after a
// player are announced to it.
TEST(NetSession, FourPlayersMeetAndTalk)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    TestPeer host(port);
    ASSERT_EQ(host.host(app, "Ada"), DP_OK);
    std::vector<std::unique_ptr<TestPeer>> others;
    for (const char* name : {"Bea", "Cy", "Dot"}) {
        others.push_back(std::make_unique<TestPeer>(port));
        ASSERT_EQ(others.back()->join(app, name), DP_OK) << name;
    }
    std::set<std::uint32_t> ids{host.id};
    for (auto& p : others)
        ids.insert(p->id);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(0), 0u);

    EXPECT_TRUE(host.waitForSystem(DPSYS_CREATEPLAYERORGROUP, others[2]->id));
    EXPECT_TRUE(others[0]->waitForSystem(DPSYS_CREATEPLAYERORGROUP, others[2]->id));
    others[2]->drain();
    for (const Received& r : others[2]->inbox)
        EXPECT_NE(r.type(), DPSYS_CREATEPLAYERORGROUP) << "the last player hears of nobody joining";
    std::string name;
    ASSERT_EQ(others[2]->session->playerName(host.id, &name), DP_OK);
    EXPECT_EQ(name, "Ada");
    ASSERT_EQ(host.session->playerName(others[1]->id, &name), DP_OK);
    EXPECT_EQ(name, "Cy");

    // One to all, guaranteed, in order; one to one; nothing comes back.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(others[0]->say(DPID_ALLPLAYERS, "n" + std::to_string(i)), DP_OK);
    ASSERT_EQ(others[2]->say(host.id, "just you"), DP_OK);
    for (TestPeer* p : {&host, others[1].get(), others[2].get()}) {
        ASSERT_TRUE(p->waitFor([&](const Received& r) { return text(r) == "n19"; }));
        std::vector<std::string> seen;
        for (const Received& r : p->fromPlayers())
            if (r.from == others[0]->id)
                seen.push_back(text(r));
        ASSERT_EQ(seen.size(), 20u);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(seen[i], "n" + std::to_string(i));
    }
    EXPECT_TRUE(host.waitFor([&](const Received& r) { return text(r) == "just you" && r.from == others[2]->id; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    others[0]->drain();
    others[1]->drain();
    for (const Received& r : others[0]->fromPlayers())
        EXPECT_NE(r.from, others[0]->id) << "a message never returns to its sender";
    for (const Received& r : others[1]->fromPlayers())
        EXPECT_NE(text(r), "just you");
}

TEST(NetSession, SendingIsChecked)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    TestPeer host(port);
    EXPECT_EQ(host.say(DPID_ALLPLAYERS, "early"), DPERR_NOCONNECTION);
    ASSERT_EQ(host.host(app, "Ada"), DP_OK);
    const std::string big(kMaxAppMessage + 1, 'x');
    EXPECT_EQ(host.say(DPID_ALLPLAYERS, big), DPERR_SENDTOOBIG);
    EXPECT_EQ(host.session->send(host.id + 1, 0, 0, "x", 1), DPERR_INVALIDPLAYER);
    EXPECT_EQ(host.say(host.id ^ 0x5A5A, "nobody"), DPERR_INVALIDPLAYER);
    EXPECT_EQ(host.say(DPID_ALLPLAYERS, "alone"), DP_OK);
    std::uint32_t count = 7;
    ASSERT_EQ(host.session->messageCount(host.id, &count), DP_OK);
    EXPECT_EQ(count, 0u);
}

// A message that does not fit says how large it is and stays first.
TEST(NetSession, ReceiveAsksForRoom)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    TestPeer host(port);
    ASSERT_EQ(host.host(app, "Ada"), DP_OK);
    TestPeer guest(port);
    ASSERT_EQ(guest.join(app, "Bea"), DP_OK);
    ASSERT_EQ(guest.say(host.id, "twelve bytes"), DP_OK);
    std::uint32_t count = 0;
    ASSERT_TRUE(eventually([&] { return host.session->messageCount(host.id, &count) == DP_OK && count >= 2; }));
    // The first waiting message is the system's word of the new player.
    std::uint8_t small[4];
    std::uint32_t size = 0, from = 1, to = 1;
    EXPECT_EQ(host.session->receive(&from, &to, nullptr, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, kSystemPlayerMessageSize);
    size = sizeof small;
    EXPECT_EQ(host.session->receive(&from, &to, small, &size), DPERR_BUFFERTOOSMALL);
    std::uint8_t buffer[kSystemPlayerMessageSize];
    ASSERT_EQ(host.session->receive(&from, &to, buffer, &size), DP_OK);
    EXPECT_EQ(from, DPID_SYSMSG);
    EXPECT_EQ(to, host.id);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer + 8), "Bea");
}

TEST(NetSession, JoiningFailsCleanly)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    TestPeer host(port);
    ASSERT_EQ(host.host(app, "Ada", 2), DP_OK);
    TestPeer second(port);
    ASSERT_EQ(second.join(app, "Bea"), DP_OK);

    TestPeer third(port);
    NetSessionInfo info;
    EXPECT_FALSE(third.find(app, &info, DPENUMSESSIONS_AVAILABLE, 800)) << "a full session is not available";
    ASSERT_TRUE(third.find(app, &info));
    EXPECT_EQ(info.players, 2u);
    EXPECT_EQ(info.maxPlayers, 2u);
    EXPECT_EQ(info.name, "testsession");
    EXPECT_EQ(third.session->join(info.instance), DPERR_NONEWPLAYERS);
    EXPECT_EQ(third.session->join(NetGuid{}), DPERR_NOSESSIONS);
    EXPECT_EQ(third.session->join(randomGuid()), DPERR_NOSESSIONS);
    EXPECT_EQ(host.session->playerCount(), 2u);

    TestPeer otherGame(port);
    EXPECT_FALSE(otherGame.find(randomGuid(), &info, 0, 800)) << "sessions of another application are not listed";
}

TEST(NetSession, DirectedSearchFindsTheHost)
{
    const testing::ReservedUdpPort port;
    const testing::ReservedUdpPort elsewhere;
    const NetGuid app = randomGuid();
    TestPeer host(port);
    ASSERT_EQ(host.host(app, "Ada"), DP_OK);
    TestPeer guest(elsewhere, "127.0.0.1:" + std::to_string(port));
    NetSessionInfo info;
    ASSERT_TRUE(guest.find(app, &info));
    EXPECT_EQ(info.address, testing::kLoopback);
    ASSERT_EQ(guest.session->join(info.instance), DP_OK);
    ASSERT_EQ(guest.session->createPlayer("Bea", &guest.id), DP_OK);
    EXPECT_TRUE(host.waitForSystem(DPSYS_CREATEPLAYERORGROUP, guest.id));

    // Without waiting: the search sends, waits its time and lists what
    // answered in it. On a busy machine the answer may come after the time,
    // and the next search forgets it, so the test asks until one lists it.
    TestPeer waiting(elsewhere, "127.0.0.1:" + std::to_string(port));
    bool seen = false;
    NetResult result = DP_OK;
    EXPECT_TRUE(eventually([&] {
        result = waiting.session->enumSessions(app, 500, 0, [&](const NetSessionInfo&) { return seen = true; });
        return seen || result != DP_OK;
    }));
    EXPECT_EQ(result, DP_OK);
    EXPECT_TRUE(seen);
}

// The host leaves: the player who joined first takes over with the ids
// unchanged, the others carry on with it, and new players join it.
TEST(NetSession, HostMigratesToTheEarliestPlayer)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    auto host = std::make_unique<TestPeer>(port);
    ASSERT_EQ(host->host(app, "Ada"), DP_OK);
    TestPeer second(port), third(port);
    ASSERT_EQ(second.join(app, "Bea"), DP_OK);
    ASSERT_EQ(third.join(app, "Cy"), DP_OK);
    const std::uint32_t oldHost = host->id;
    ASSERT_EQ(host->session->destroyPlayer(host->id), DP_OK);
    ASSERT_EQ(host->session->close(), DP_OK);
    host.reset();

    ASSERT_TRUE(second.waitForSystem(DPSYS_HOST));
    EXPECT_TRUE(second.waitForSystem(DPSYS_DESTROYPLAYERORGROUP, oldHost));
    EXPECT_TRUE(third.waitForSystem(DPSYS_DESTROYPLAYERORGROUP, oldHost));
    EXPECT_TRUE(second.session->hosting());
    EXPECT_FALSE(third.session->hosting());
    third.drain();
    for (const Received& r : third.inbox)
        EXPECT_NE(r.type(), DPSYS_HOST) << "only the new host is told";

    ASSERT_EQ(third.say(second.id, "still here"), DP_OK);
    EXPECT_TRUE(second.waitFor([&](const Received& r) { return text(r) == "still here" && r.from == third.id; }));

    TestPeer fourth(port);
    ASSERT_EQ(fourth.join(app, "Dot"), DP_OK);
    EXPECT_TRUE(second.waitForSystem(DPSYS_CREATEPLAYERORGROUP, fourth.id));
    EXPECT_TRUE(third.waitForSystem(DPSYS_CREATEPLAYERORGROUP, fourth.id));
    ASSERT_EQ(fourth.say(DPID_ALLPLAYERS, "hello"), DP_OK);
    EXPECT_TRUE(third.waitFor([&](const Received& r) { return text(r) == "hello" && r.from == fourth.id; }));
}

TEST(NetSession, WithoutMigrationTheSessionIsLost)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    auto host = std::make_unique<TestPeer>(port);
    ASSERT_EQ(host->host(app, "Ada", 4, DPSESSION_KEEPALIVE), DP_OK);
    TestPeer guest(port);
    ASSERT_EQ(guest.join(app, "Bea"), DP_OK);
    host.reset();
    EXPECT_TRUE(guest.waitForSystem(DPSYS_SESSIONLOST));
    EXPECT_EQ(guest.say(DPID_ALLPLAYERS, "anyone?"), DPERR_SESSIONLOST);
}

// Frames a copy of the game never sends, each from a peer that joined
// properly: every one is dropped and the session goes on.
TEST(NetSession, MalformedFramesAreDropped)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    TestPeer host(port);
    ASSERT_EQ(host.host(app, "Ada"), DP_OK);
    TestPeer guest(port);
    ASSERT_EQ(guest.join(app, "Bea"), DP_OK);
    NetSessionInfo info;
    ASSERT_TRUE(guest.find(app, &info));

    RawPeer raw(info.port);
    ASSERT_TRUE(raw.connected_);
    WireFrame join = frame(FrameKind::Join);
    join.application = app;
    join.instance = info.instance;
    raw.send(join);
    WireFrame player = frame(FrameKind::Player);
    player.name = "Eve\x01\x7f";
    raw.send(player);
    ASSERT_TRUE(raw.pumpUntil([&] { return !raw.frames.empty() && raw.frames.back().kind == FrameKind::Welcome; }));
    const std::uint32_t eve = raw.frames.back().member.id;
    std::string name;
    ASSERT_EQ(host.session->playerName(eve, &name), DP_OK);
    EXPECT_EQ(name, "Eve??") << "names from peers hold printable text only";

    WireFrame forgedLeft = frame(FrameKind::Left);
    forgedLeft.id = guest.id;
    WireFrame forgedAnnounce = frame(FrameKind::Announce);
    forgedAnnounce.member.id = 1234;
    forgedAnnounce.member.name = "ghost";
    WireFrame secondPlayer = frame(FrameKind::Player);
    secondPlayer.name = "Eve2";
    const std::vector<std::uint8_t> cases[] = {
        {},                                          // empty
        {0},                                         // no kind
        {99, 1, 2, 3},                               // unknown kind
        {static_cast<std::uint8_t>(FrameKind::Left), 1, 2},  // short
        [] { auto b = encodeFrame(frame(FrameKind::Bye)); b.push_back(0); return b; }(),  // trailing byte
        encodeFrame(forgedLeft),      // only the host says who has left
        encodeFrame(forgedAnnounce),  // only the host announces players
        encodeFrame(secondPlayer),    // one player per link
        encodeFrame(join),            // already joined
    };
    const std::uint32_t before = host.session->droppedFrames();
    for (const auto& bytes : cases)
        raw.send(bytes);
    ASSERT_TRUE(eventually([&] { return host.session->droppedFrames() >= before + std::size(cases); }));
    EXPECT_EQ(host.session->playerCount(), 3u);
    ASSERT_EQ(host.session->playerName(guest.id, &name), DP_OK);

    // An application message from the raw peer still arrives, as its own.
    WireFrame app1 = frame(FrameKind::App);
    app1.payload = {'o', 'k'};
    raw.send(app1);
    EXPECT_TRUE(host.waitFor([&](const Received& r) { return r.from == eve && text(r) == "ok"; }));

    // A frame above the cap is never taken in; it stalls only its own link.
    RawPeer big(info.port);
    big.send(join);
    big.send(std::vector<std::uint8_t>(kMaxFrame + 1, static_cast<std::uint8_t>(FrameKind::App)));
    ASSERT_EQ(guest.say(host.id, "fine"), DP_OK);
    EXPECT_TRUE(host.waitFor([&](const Received& r) { return r.from == guest.id && text(r) == "fine"; }));
    EXPECT_EQ(host.session->playerCount(), 3u);
}

// A peer that connects and says nothing is let go after the handshake time;
// a player that goes silent is dropped after the keep-alive time.
TEST(NetSession, SilentPeersAreDropped)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    TestPeer host(port);
    ASSERT_EQ(host.host(app, "Ada"), DP_OK);
    TestPeer asker(port);
    NetSessionInfo info;
    ASSERT_TRUE(asker.find(app, &info));

    RawPeer mute(info.port);
    ASSERT_TRUE(mute.connected_);
    EXPECT_TRUE(mute.pumpUntil([&] { return mute.disconnected; }));

    RawPeer silent(info.port);
    const std::uint32_t zed = silent.joinAs(app, info.instance, "Zed");
    ASSERT_NE(zed, 0u);
    EXPECT_EQ(host.session->playerCount(), 2u);
    // From here on the raw peer is never serviced: it neither answers nor pings.
    EXPECT_TRUE(host.waitForSystem(DPSYS_DESTROYPLAYERORGROUP, zed));
    EXPECT_EQ(host.session->playerCount(), 1u);
}

// Zed's program is stopped in the middle of a round of his session's own
// thread, for longer than the keep-alive (as a debugger or a machine that
// sleeps stops it at any instruction): here, at a read of his clock, which
// then gives the time after the stop. Ada drops him. When he runs on, what
// the rest of the round finds silent is silent because he was: he knows he
// was dropped, and takes neither Ada for gone nor himself for the host.
TEST(NetSession, APlayerStoppedInTheMiddleOfARoundKnowsHeWasDropped)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    NetSettings settings = testing::loopbackSettings(port);
    settings.keepAliveMs = 5000;
    TestPeer ada(settings);
    ASSERT_EQ(ada.host(app, "Ada"), DP_OK);
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    NetSettings stopped = settings;
    stopped.clock = [stop, test = std::this_thread::get_id(), ms = settings.keepAliveMs + 1000] {
        if (std::this_thread::get_id() != test && stop->exchange(false))
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    TestPeer zed(stopped);
    ASSERT_EQ(zed.join(app, "Zed"), DP_OK);
    ASSERT_TRUE(ada.waitForSystem(DPSYS_CREATEPLAYERORGROUP, zed.id));

    *stop = true;
    EXPECT_TRUE(ada.waitForSystem(DPSYS_DESTROYPLAYERORGROUP, zed.id));
    ASSERT_TRUE(zed.waitFor([](const Received& r) {
        return r.from == DPID_SYSMSG && (r.type() == DPSYS_SESSIONLOST || r.type() == DPSYS_HOST);
    }));
    for (const Received& r : zed.inbox) {
        EXPECT_NE(r.type(), DPSYS_HOST) << "Zed took himself for the host";
        EXPECT_FALSE(r.from == DPID_SYSMSG && r.type() == DPSYS_DESTROYPLAYERORGROUP) << "Zed took Ada for gone";
    }
    EXPECT_TRUE(zed.waitForSystem(DPSYS_SESSIONLOST));
    EXPECT_EQ(zed.say(DPID_ALLPLAYERS, "anyone?"), DPERR_SESSIONLOST);
}

// The port a test holds for its discovery: no socket that does not share
// its port can take it while the test runs, yet the test's own hosts listen
// there.
TEST(ReservedUdpPort, HoldsItsPortAgainstOtherSocketsButNotAgainstTheSessions)
{
    const testing::ReservedUdpPort port;
    ASSERT_NE(port, 0);
    for (std::uint32_t address : {0u, testing::kLoopback}) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        a.sin_port = htons(port);
        EXPECT_NE(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << formatIpv4(address);
        ::close(fd);
    }
    TestPeer host(port);
    EXPECT_EQ(host.host(randomGuid(), "Ada"), DP_OK);
}

TEST(NetWire, FramesRoundTrip)
{
    WireFrame welcome = frame(FrameKind::Welcome);
    welcome.member = WireMember{7, 2, 0, 0, 0x1122334455667788ull, ""};
    welcome.hostId = 9;
    welcome.members = {WireMember{9, 0, 0x7F000001, 4000, 0, "Ada"}, WireMember{8, 1, 0x7F000001, 4001, 0, "Bea"}};
    const auto bytes = encodeFrame(welcome);
    const auto back = decodeFrame(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->member.key, 0x1122334455667788ull);
    ASSERT_EQ(back->members.size(), 2u);
    EXPECT_EQ(back->members[1].name, "Bea");
    EXPECT_EQ(back->members[1].port, 4001);
    // Every shorter prefix is refused.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decodeFrame(bytes.data(), n)) << n;

    WireFrame zeroId = frame(FrameKind::Hello);
    const auto zero = encodeFrame(zeroId);
    EXPECT_FALSE(decodeFrame(zero.data(), zero.size())) << "0 is never a player's id";

    DiscoveryReply reply{randomGuid(), randomGuid(), 2, 4, 41000, std::string(400, 'n')};
    const auto r = encodeDiscoveryReply(reply);
    EXPECT_FALSE(decodeDiscoveryReply(r.data(), r.size())) << "a session name is bounded";
    reply.name = "testsession";
    const auto ok = encodeDiscoveryReply(reply);
    ASSERT_TRUE(decodeDiscoveryReply(ok.data(), ok.size()));
    EXPECT_FALSE(decodeDiscoveryReply(ok.data(), ok.size() - 1));
}

TEST(NetDiscovery, EndpointsParse)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t address;
        std::uint16_t port;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001, 47624},
        {"127.0.0.2:40001", true, 0x7F000002, 40001},
        {"127.0.0.1:0", false, 0, 0},
        {"127.0.0.1:70000", false, 0, 0},
        {"127.0.0.1:12x", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t a = 0;
        std::uint16_t p = 0;
        EXPECT_EQ(parseEndpoint(c.text, 47624, &a, &p), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a, c.address) << c.text;
            EXPECT_EQ(p, c.port) << c.text;
        }
    }
}

}  // namespace
}  // namespace host
