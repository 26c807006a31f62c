// Links whose handshake never finishes keep no player out: a peer that
// opens every link a host has, says nothing on any of them and opens each
// again as soon as it goes does not stop a joiner who finishes his.
#include "host/net_session_state.h"
#include "host/tests/free_port.h"
#include "host/tests/net_testing.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace host {
namespace {

using testing::eventually;
using testing::Received;
using testing::TestPeer;
using testing::text;

// Holds as many links to a port as it is given, silent on each, and opens
// a new one whenever one goes; on its own thread.
class LinkHog {
public:
    LinkHog(std::uint16_t port, std::size_t links)
    {
        enet_initialize();
        ENetAddress any{ENET_HOST_TO_NET_32(testing::kLoopback), 0};
        host_ = enet_host_create(&any, links, 2, 0, 0);
        to_ = {ENET_HOST_TO_NET_32(testing::kLoopback), port};
        for (std::size_t i = 0; i < links; ++i)
            enet_host_connect(host_, &to_, 2, 0);
        thread_ = std::thread([this] { run(); });
    }
    ~LinkHog()
    {
        stop_ = true;
        thread_.join();
        enet_host_destroy(host_);
    }
    LinkHog(const LinkHog&) = delete;
    LinkHog& operator=(const LinkHog&) = delete;

    // Links the other side has taken, over the hog's life.
    std::size_t opened() const { return opened_; }

private:
    void run()
    {
        while (!stop_) {
            ENetEvent e;
            while (enet_host_service(host_, &e, 5) > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT)
                    ++opened_;
                if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                    enet_host_connect(host_, &to_, 2, 0);
                if (e.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(e.packet);
            }
        }
    }

    ENetHost* host_ = nullptr;
    ENetAddress to_{};
    std::atomic<std::size_t> opened_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(NetSessionLinks, LinksThatNeverFinishTheHandshakeKeepNoJoinerOut)
{
    const testing::ReservedUdpPort port;
    const NetGuid app = randomGuid();
    // The host lets nothing go for taking too long while the test runs:
    // only its room for newcomers frees a link.
    NetSettings settings = testing::loopbackSettings(port);
    settings.handshakeMs = 600000;
    TestPeer host(settings);
    ASSERT_EQ(host.host(app, "Ada"), DP_OK);
    TestPeer bea(port);
    NetSessionInfo info;
    ASSERT_TRUE(bea.find(app, &info));

    LinkHog hog(info.port, session_detail::kLinkSlots + 8);
    ASSERT_TRUE(eventually([&] { return hog.opened() >= session_detail::kLinkSlots - session_detail::kFreeLinks; }));
    ASSERT_EQ(bea.session->join(info.instance), DP_OK) << "the host did not answer";
    ASSERT_EQ(bea.session->createPlayer("Bea", &bea.id), DP_OK);
    EXPECT_TRUE(host.waitForSystem(DPSYS_CREATEPLAYERORGROUP, bea.id));
    EXPECT_EQ(host.session->playerCount(), 2u);
    ASSERT_EQ(bea.say(host.id, "in"), DP_OK);
    EXPECT_TRUE(host.waitFor([&](const Received& r) { return r.from == bea.id && text(r) == "in"; }));
}

}  // namespace
}  // namespace host
