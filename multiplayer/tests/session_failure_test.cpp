// A network game that does not start says why in a message box, and the
// game goes on without a session: nothing to join, a host that does not
// answer, a discovery port that another program holds.
#include "host/dialog.h"
#include "host/net_discovery.h"
#include "host/net_wire.h"
#include "multiplayer/tests/session_testing.h"
#include "tests/support/scoped_env.h"

#include <atomic>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using session_testing::discoveryPort;
using session_testing::keepAliveMs;
using session_testing::SessionTest;

// Answers every search on this test's discovery port with a game whose host
// is at a port where nobody answers.
class DeafHost {
public:
    DeafHost()
    {
        listening_.listen(0, discoveryPort);
        answering_ = std::thread([this] {
            while (!stop_) {
                std::uint8_t buffer[512];
                std::size_t size = 0;
                std::uint32_t from = 0;
                std::uint16_t port = 0;
                while (listening_.receive(buffer, sizeof buffer, &size, &from, &port))
                    if (host::decodeDiscoveryRequest(buffer, size)) {
                        host::DiscoveryReply reply{kApplicationGuid, instance_, 1, 4, nowhere_, "deaf"};
                        const std::vector<std::uint8_t> bytes = host::encodeDiscoveryReply(reply);
                        listening_.sendTo(from, port, bytes.data(), bytes.size());
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~DeafHost()
    {
        stop_ = true;
        answering_.join();
    }

private:
    host::DiscoverySocket listening_;
    const host::NetGuid instance_ = host::randomGuid();
    const host::testing::ReservedUdpPort nowhere_;
    std::atomic<bool> stop_{false};
    std::thread answering_;
};

// A socket of another program on this test's discovery port, which it
// shares with nobody.
class PortTaken {
public:
    PortTaken() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)), saved_(discoveryPort)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        socklen_t size = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        discoveryPort = ntohs(a.sin_port);
    }
    ~PortTaken()
    {
        discoveryPort = saved_;
        ::close(fd_);
    }

private:
    int fd_;
    std::uint16_t saved_;
};

// A game whose session holds as many players as it takes.
struct FullGame {
    explicit FullGame(std::uint32_t players)
    {
        for (std::uint32_t i = 0; i < players; ++i) {
            peers.push_back(std::make_unique<host::testing::TestPeer>(discoveryPort));
            const std::string name = "P" + std::to_string(i);
            EXPECT_EQ(i == 0 ? peers[0]->host(kApplicationGuid, name, players) : peers[i]->join(kApplicationGuid, name),
                      DP_OK);
        }
    }
    std::vector<std::unique_ptr<host::testing::TestPeer>> peers;
};

TEST_F(SessionTest, ANetworkGameThatDoesNotStartSaysWhy)
{
    testing_support::ScopedEnv noLauncher("MIRTHWICK_LOBBY", nullptr);
    static std::vector<std::string> shown;
    host::setDialogSink([](const host::DialogRequest& request) {
        shown.push_back(request.text);
        return request.closeResult;
    });
    struct Case {
        const char* commandLine;
        std::function<std::shared_ptr<void>()> arrange;
        const char* said;
    } cases[] = {
        {"mirthwick -lobby", [] { return nullptr; },
         "The network game could not be joined: no network game was found."},
        // The link gives up on a host that never answers before the join
        // stops waiting for him: he did not answer all the same.
        {"mirthwick -lobby",
         [] {
             keepAliveMs = 2000;
             return std::make_shared<DeafHost>();
         },
         "The network game could not be joined: the host did not answer."},
        {"mirthwick -lobby -host", [] { return std::make_shared<PortTaken>(); },
         "The network game could not be hosted: the network could not be opened (is its port taken?)."},
        // The searches leave a full game out; the player is told it is full,
        // not that there is none: a fifth beside "-lobby -host" and its
        // three guests, and one whom a launcher sends to a full game.
        {"mirthwick -lobby", [] { return std::make_shared<FullGame>(4); },
         "The network game could not be joined: the game is full."},
        {"mirthwick -lobby",
         [] {
             struct LauncherJoin {
                 testing_support::ScopedEnv lobby{"MIRTHWICK_LOBBY", "join"};
                 FullGame game{2};
             };
             return std::make_shared<LauncherJoin>();
         },
         "The network game could not be joined: the game is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        shown.clear();
        const std::shared_ptr<void> arranged = c.arrange();
        setCommandLine(c.commandLine);
        QMPlay& s = add();
        s.Start();
        EXPECT_FALSE(s.m_inSession);
        EXPECT_EQ(shown, std::vector<std::string>{c.said});
    }
    host::setDialogSink({});
}

}  // namespace
