// When a player counts as gone: after the keep-alive time without an answer,
// and, for the host, on his successor's word once the player no longer hears
// the host himself. The session's own clock is stepped past each limit, so
// nothing waits for the limits themselves; the keep-alive is a minute, so
// that no limit of ENet's own comes into play.
#include "host/net_session.h"
#include "host/tests/child_process.h"
#include "host/tests/free_port.h"
#include "host/tests/net_testing.h"
#include "host/tests/raw_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <thread>

namespace host {
namespace {

using testing::frame;
using testing::RawPeer;
using testing::Received;
using testing::TestPeer;
using testing::text;

constexpr std::uint32_t kKeepAliveMs = 60000;

// A clock that moves only when the test steps it.
class SteppedClock {
public:
    std::function<std::uint32_t()> reader() const
    {
        return [ms = ms_] { return ms->load(); };
    }
    void step(std::uint32_t by) { *ms_ += by; }

private:
    std::shared_ptr<std::atomic<std::uint32_t>> ms_ = std::make_shared<std::atomic<std::uint32_t>>(1000000);
};

NetSettings settingsFor(std::uint16_t port, const SteppedClock* clock = nullptr)
{
    NetSettings s = testing::loopbackSettings(port);
    s.keepAliveMs = kKeepAliveMs;
    if (clock)
        s.clock = clock->reader();
    return s;
}

bool heardFrom(const TestPeer& peer, std::uint32_t type, std::uint32_t about)
{
    for (const Received& r : peer.inbox)
        if (r.from == DPID_SYSMSG && r.type() == type && r.playerId() == about)
            return true;
    return false;
}

// Joins while the raw peers answer, so that the links the newcomer opens to
// them come up.
NetResult joinBeside(TestPeer& peer, const NetGuid& app, const char* name, std::initializer_list<RawPeer*> raws)
{
    std::atomic<bool> done{false};
    NetResult result = DP_OK;
    std::thread joining([&] {
        result = peer.join(app, name);
        done = true;
    });
    while (!done)
        for (RawPeer* raw : raws)
            raw->pumpFor(5);
    joining.join();
    for (RawPeer* raw : raws)
        if (!raw->pumpUntil([&] { return !raw->linked.empty(); }))
            return DPERR_NOCONNECTION;
    return result;
}

// A raw peer says a word to the player at the other end of his link; true
// once that player has it, and with it all that came before.
bool rawSays(RawPeer& raw, TestPeer& to, const std::string& word)
{
    WireFrame app = frame(FrameKind::App);
    app.payload.assign(word.begin(), word.end());
    raw.sendOn(raw.linked[0], app);
    return to.waitFor([&](const Received& r) { return text(r) == word; });
}

// The same after telling him that `about` has left.
bool rawSaysLeft(RawPeer& raw, TestPeer& to, std::uint32_t about, const std::string& after)
{
    WireFrame left = frame(FrameKind::Left);
    left.id = about;
    raw.sendOn(raw.linked[0], left);
    return rawSays(raw, to, after);
}

// Zed stops answering: a second before the keep-alive time he is still in,
// a second after it he is out, and Bea, who answers, stays.
TEST(NetKeepAlive, APlayerIsDroppedWhenHeHasNotAnsweredForTheKeepAliveTime)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    SteppedClock clock;
    TestPeer ada(settingsFor(port, &clock));
    ASSERT_EQ(ada.host(app, "Ada"), DP_OK);
    TestPeer bea(settingsFor(port));
    ASSERT_EQ(bea.join(app, "Bea"), DP_OK);
    NetSessionInfo info;
    ASSERT_TRUE(bea.find(app, &info));
    RawPeer zed(info.port);
    const std::uint32_t zedId = zed.joinAs(app, info.instance, "Zed");
    ASSERT_NE(zedId, 0u);
    // From here on Zed is never pumped. Ada hears each word of Bea's after
    // all that Zed sent before it.
    auto adaHearsBea = [&](const std::string& word) {
        return bea.say(ada.id, word) == DP_OK &&
               ada.waitFor([&](const Received& r) { return r.from == bea.id && text(r) == word; });
    };
    ASSERT_TRUE(adaHearsBea("before"));

    clock.step(kKeepAliveMs - 1000);
    ASSERT_TRUE(adaHearsBea("nearly"));
    EXPECT_FALSE(heardFrom(ada, DPSYS_DESTROYPLAYERORGROUP, zedId)) << "dropped before the keep-alive time";
    EXPECT_EQ(ada.session->playerCount(), 3u);

    clock.step(2000);
    EXPECT_TRUE(ada.waitForSystem(DPSYS_DESTROYPLAYERORGROUP, zedId)) << "not dropped a second after it";
    ASSERT_TRUE(adaHearsBea("after"));
    EXPECT_FALSE(heardFrom(ada, DPSYS_DESTROYPLAYERORGROUP, bea.id));
    EXPECT_EQ(ada.session->playerCount(), 2u);
}

// Mal joined first, so he would take over from Ada. While Ada still answers
// Cy, his word that she has left changes nothing for Cy.
TEST(NetHostWord, AHostWhoStillAnswersStaysWhateverHerSuccessorSays)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    TestPeer ada(settingsFor(port));
    ASSERT_EQ(ada.host(app, "Ada"), DP_OK);
    NetSessionInfo info;
    ASSERT_TRUE(ada.find(app, &info));
    RawPeer mal(info.port);
    ASSERT_NE(mal.joinAs(app, info.instance, "Mal"), 0u);
    // Cy's clock stands still: to him, every peer that answers at all
    // answers at once.
    SteppedClock clock;
    TestPeer cy(settingsFor(port, &clock));
    ASSERT_EQ(joinBeside(cy, app, "Cy", {&mal}), DP_OK);

    ASSERT_TRUE(rawSaysLeft(mal, cy, ada.id, "after"));
    EXPECT_FALSE(heardFrom(cy, DPSYS_DESTROYPLAYERORGROUP, ada.id));
    EXPECT_EQ(cy.session->hostId(), ada.id);
    EXPECT_EQ(cy.session->playerCount(), 3u);
    ASSERT_EQ(ada.say(cy.id, "still hosting"), DP_OK);
    EXPECT_TRUE(cy.waitFor([&](const Received& r) { return r.from == ada.id && text(r) == "still hosting"; }));
}

// Ada's copy dies. Once Cy has not heard her for three heartbeats, yet long
// before his own keep-alive time, Nat (who joined after Sam) says she has
// left and is not believed; Sam, her successor, says so and is.
TEST(NetHostWord, OnlyTheHostsSuccessorIsBelievedOnceTheHostHasGoneQuiet)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    testing::ChildProcess ada([&] {
        TestPeer self(settingsFor(port));
        if (self.host(app, "Ada") == DP_OK)
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    ASSERT_TRUE(ada.started());
    TestPeer asker(settingsFor(port));
    NetSessionInfo info;
    ASSERT_TRUE(asker.find(app, &info));
    RawPeer sam(info.port), nat(info.port);
    const std::uint32_t samId = sam.joinAs(app, info.instance, "Sam");
    ASSERT_NE(samId, 0u);
    ASSERT_NE(nat.joinAs(app, info.instance, "Nat"), 0u);
    SteppedClock clock;
    TestPeer cy(settingsFor(port, &clock));
    ASSERT_EQ(joinBeside(cy, app, "Cy", {&sam, &nat}), DP_OK);
    const std::uint32_t adaId = cy.session->hostId();

    ada.kill();
    // Cy takes this word after all that Ada sent before she died.
    ASSERT_TRUE(rawSays(nat, cy, "Ada is gone"));
    clock.step(1000);

    ASSERT_TRUE(rawSaysLeft(nat, cy, adaId, "from Nat"));
    EXPECT_FALSE(heardFrom(cy, DPSYS_DESTROYPLAYERORGROUP, adaId)) << "Nat was believed";
    EXPECT_EQ(cy.session->hostId(), adaId);

    ASSERT_TRUE(rawSaysLeft(sam, cy, adaId, "from Sam"));
    EXPECT_TRUE(heardFrom(cy, DPSYS_DESTROYPLAYERORGROUP, adaId)) << "Sam was not believed";
    EXPECT_EQ(cy.session->hostId(), samId);
    EXPECT_EQ(cy.session->playerCount(), 3u);
}

}  // namespace
}  // namespace host
