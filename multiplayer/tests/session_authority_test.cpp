// Who may change what in a session: the host alone sets the colours and the
// level toggles, a player reports his own film cans, and when the host dies
// without a word the player who takes over is believed everywhere.
#include "host/tests/free_port.h"
#include "multiplayer/qmplay_messages.h"
#include "multiplayer/tests/session_testing.h"

#include <algorithm>

namespace {

using session_testing::SessionTest;
using session_testing::told;

class SessionAuthorityTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        useDiscoveryPort(host::testing::freeUdpPort());
        keepAliveMs = 3000;
        // Each copy made from now on keeps the keep-alive time set last.
        MplayNetSettings = [] {
            host::NetSettings s = host::testing::loopbackSettings(session_testing::discoveryPort);
            s.keepAliveMs = keepAliveMs;
            return s;
        };
    }

    // What a peer sends, as a copy that is not this game's own might send it.
    static void send(host::testing::TestPeer& from, DPID to, const std::vector<u8>& m)
    {
        ASSERT_EQ(from.session->send(from.id, to, DPSEND_GUARANTEED, m.data(), static_cast<u32>(m.size())), DP_OK);
    }

    static inline u32 keepAliveMs = 3000;
};

// The boards rank by the film cans each player has in the level, which the
// heads-up display keeps in the local slot; the count of every pickup of the
// visit, reset before the board, is not what the others see.
TEST_F(SessionAuthorityTest, TheStatusCarriesTheLevelsFilmCans)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && bea.m_slots[0].inUse; }));
    const struct {
        const char* when;
        i32 visitItems;
        u32 filmCans;
        u32 time;
    } steps[] = {{"during play", 7, 3, 2000}, {"on the board", 0, 3, 2100}, {"none yet", 2, 0, 50}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.when);
        LocalPlayer.m_visitItems = step.visitItems;
        bea.m_slots[1].items = step.filmCans;
        bea.m_slots[1].time = step.time;
        clockMs += 1000;
        bea.SendPosition();
        ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].time == step.time; }));
        EXPECT_EQ(ada.m_slots[1].items, step.filmCans);
    }
}

}  // namespace
