#include "host/net_session.h"
#include "host/tests/free_port.h"
#include "host/tests/net_testing.h"

#include <gtest/gtest.h>

#include <mutex>

namespace host {
namespace {

using testing::Received;
using testing::TestPeer;
using testing::text;

// A player who sends guaranteed messages faster than the game takes them
// does not crowd out the others: once the inbox is full, he is dropped with
// all he sent, the log says so, and the others' messages are kept.
TEST(NetSessionFlood, APlayerWhoFloodsTheInboxIsDroppedAndLogged)
{
    const NetGuid app = randomGuid();
    const testing::ReservedUdpPort port;
    static std::mutex logMutex;
    static std::vector<std::string> logged;
    logged.clear();
    // A keep-alive far longer than the flood lasts: on a busy machine a
    // player's link may stay unanswered for seconds, and she must be dropped
    // for what she sent, not for that.
    NetSettings settings = testing::loopbackSettings(port);
    settings.keepAliveMs = 120000;
    settings.log = [](const std::string& line) {
        std::lock_guard lock(logMutex);
        logged.push_back(line);
    };
    TestPeer boss(settings);
    ASSERT_EQ(boss.host(app, "Ada"), DP_OK);
    NetSettings quiet = testing::loopbackSettings(port);
    quiet.keepAliveMs = settings.keepAliveMs;
    TestPeer bob(quiet), eve(quiet);
    ASSERT_EQ(bob.join(app, "Bob"), DP_OK);
    ASSERT_EQ(eve.join(app, "Eve"), DP_OK);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(bob.say(boss.id, "polite " + std::to_string(i)), DP_OK);
    // The host's game takes nothing meanwhile. She may hear that she is out
    // before her last message has gone, and then can no longer send.
    for (int i = 0; i < 4200; ++i) {
        const NetResult sent = eve.say(boss.id, "flood");
        if (sent == DPERR_INVALIDPLAYER)
            break;
        ASSERT_EQ(sent, DP_OK) << "message " << i;
    }
    ASSERT_TRUE(testing::eventually([&] { return boss.session->playerCount() == 2; }));

    boss.drain();
    int polite = 0;
    bool eveGone = false;
    for (const Received& r : boss.inbox) {
        EXPECT_NE(r.from, eve.id) << "what the flooder sent goes with him";
        polite += r.from == bob.id && text(r).rfind("polite", 0) == 0;
        eveGone = eveGone || (r.from == DPID_SYSMSG && r.type() == DPSYS_DESTROYPLAYERORGROUP && r.playerId() == eve.id);
    }
    EXPECT_EQ(polite, 3);
    EXPECT_TRUE(eveGone);
    {
        std::lock_guard lock(logMutex);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("\"Eve\""), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("4096"), std::string::npos) << logged[0];
    }
    // The others hear that she has gone, and she is out of the session.
    EXPECT_TRUE(bob.waitForSystem(DPSYS_DESTROYPLAYERORGROUP, eve.id));
    EXPECT_TRUE(eve.waitForSystem(DPSYS_DESTROYPLAYERORGROUP, boss.id));
    ASSERT_EQ(bob.say(boss.id, "still here"), DP_OK);
    EXPECT_TRUE(boss.waitFor([&](const Received& r) { return text(r) == "still here"; }));
}

}  // namespace
}  // namespace host
