// When a player counts as gone: after the keep-alive time without an answer.
// The session's own clock is stepped past the limit, so nothing waits for
// the limit itself; the keep-alive is a minute, so that no limit of ENet's
// own comes into play.
#include "host/net_session.h"
#include "host/tests/free_port.h"
#include "host/tests/net_testing.h"
#include "host/tests/raw_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace host {
namespace {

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

}  // namespace
}  // namespace host
