/*
 * Drives the network layer over real UDP sockets on loopback and watches its thread through
 * /proc/self/task. The tests switch winUseNetwork on, call netInit, ask for a handle and finish
 * with netShutdown, because this state is global to the process. Datagrams arrive asynchronously,
 * so a test polls the socket's counters through infoOf and waitForReceived before it looks at the
 * queue. Where the log is checked, its lines are fetched after netShutdown, since fetching them
 * closes the log.
 */
#include "platform/net.h"

#include "platform/tests/platform_testing.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A plain sender on loopback aimed at one port.
class LoopbackSender {
public:
    // Takes the port in host byte order, as infoOf reports it; htons and htonl convert it and the
    // address for sendto.
    explicit LoopbackSender(u16 port) : fd_(socket(AF_INET, SOCK_DGRAM, 0))
    {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~LoopbackSender() { close(fd_); }
    void send(const std::string& bytes)
    {
        // A failed ASSERT returns from send alone, so the calling test carries on and a lost
        // datagram shows up later as a timeout in waitForReceived.
        ASSERT_EQ(sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    int fd_;
    sockaddr_in to_{};
};

NetSocketInfo infoOf(NET_HANDLE handle)
{
    // Zeroed first, so a failed query that leaves the record alone gives callers zeros, not stack
    // garbage.
    NetSocketInfo info{};
    EXPECT_TRUE(netGetSocketInfo(handle, &info));
    return info;
}

// Waits (a few seconds at most) until the socket has taken count datagrams.
bool waitForReceived(NET_HANDLE handle, u32 count)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (infoOf(handle).received < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The ids of the process's threads that are not among `known`.
std::set<std::string> threadsBeyond(const std::set<std::string>& known = {})
{
    std::set<std::string> ids;
    // Linux keeps one directory per live thread here, named by its id.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        if (!known.count(entry.path().filename().string()))
            ids.insert(entry.path().filename().string());
    return ids;
}

// Waits (a few seconds at most) until the thread has left the process's
// list, which it does a moment after a join has seen it end.
bool waitUntilGone(const std::string& thread)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::exists("/proc/self/task/" + thread)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string datagram(u32 index)
{
    // Lengths run from 4 to 16 bytes and vary with the index, so byte totals and packet lengths
    // can be checked too: index 50 gives 4 + 50 % 13 = 15 bytes.
    std::string bytes(4 + index % 13, 'x');
    std::memcpy(bytes.data(), &index, 4);
    return bytes;
}

}  // namespace

TEST(Net, StartsAnIpSocketOnLoopbackAndReportsTheMissingIpx)
{
    LogCapture log;
    winUseNetwork = 1;
    netInit();
    EXPECT_EQ(netGetSocket(NET_FAMILY_IPX), 0u);
    EXPECT_EQ(netGetErrorClass(), 5u);
    EXPECT_STREQ(netGetErrorText(), "Address family not supported");
    NET_HANDLE ip = netGetSocket(NET_FAMILY_IP);
    ASSERT_NE(ip, 0u);
    NetSocketInfo info = infoOf(ip);
    EXPECT_EQ(info.family, NET_FAMILY_IP);
    EXPECT_NE(info.port, 0);
    EXPECT_EQ(info.address, INADDR_LOOPBACK);
    netShutdown();
    auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    // rfind with position 0 is a prefix test; the host name that follows depends on the machine.
    EXPECT_EQ(lines[0].rfind("NET: WinSock v1.1 \"BSD sockets\", Status: Running, Host: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "NET: Closing network system");
}

TEST(Net, QueueKeepsTheNewest550AndDropsOversizedDatagrams)
{
    winUseNetwork = 1;
    netInit();
    NET_HANDLE ip = netGetSocket(NET_FAMILY_IP);
    ASSERT_NE(ip, 0u);
    LoopbackSender sender(infoOf(ip).port);
    // Batches, each received before the next, so the system's own buffer
    // never overflows whatever the machine's speed.
    sender.send(std::string(513, 'L'));
    // 600 datagrams into a queue of 550 push out indices 0 to 49, so only the sizes from 50 on are
    // summed.
    u32 expectedBytes = 0;
    for (u32 i = 0; i < 600; ++i) {
        sender.send(datagram(i));
        if (i >= 50)
            expectedBytes += static_cast<u32>(datagram(i).size());
        if (i % 50 == 49) {
            // received also counts the oversized datagram: after i = 49, 50 indexed ones and that
            // one make 51, which is i + 2.
            ASSERT_TRUE(waitForReceived(ip, i + 2));
        }
    }
    NetSocketInfo info = infoOf(ip);
    EXPECT_EQ(info.queuedPackets, 550u);
    EXPECT_EQ(info.queuedBytes, expectedBytes);

    for (u32 i = 50; i < 600; ++i) {
        const NetPacket* packet = netRead(ip);
        ASSERT_NE(packet, nullptr) << i;
        u32 index;
        std::memcpy(&index, packet->data, 4);
        ASSERT_EQ(index, i);
        ASSERT_EQ(packet->length, datagram(i).size());
        EXPECT_EQ(packet->family, NET_FAMILY_IP);
        EXPECT_EQ(packet->address, INADDR_LOOPBACK);
    }
    EXPECT_EQ(netRead(ip), nullptr);
    EXPECT_EQ(infoOf(ip).queuedBytes, 0u);
    netShutdown();
}

TEST(Net, CloseChecksTheHandleFirst)
{
    LogCapture log;
    winUseNetwork = 1;
    netInit();
    NET_HANDLE ip = netGetSocket(NET_FAMILY_IP);
    ASSERT_NE(ip, 0u);
    EXPECT_FALSE(netClose(0));
    EXPECT_FALSE(netClose(ip + 1000));
    EXPECT_EQ(netGetErrorClass(), 22u);
    EXPECT_TRUE(netClose(ip));
    EXPECT_FALSE(netClose(ip));  // never reused, so a stale handle stays illegal
    NetSocketInfo info;
    EXPECT_FALSE(netGetSocketInfo(ip, &info));
    EXPECT_EQ(netRead(ip), nullptr);
    netShutdown();
    auto lines = log.lines();
    // The three are handle 0, the unknown handle and the second close; the failed netGetSocketInfo
    // and netRead log no such line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "NET: netClose failed: Illegal NET_HANDLE"), 3);
}

TEST(Net, ShutdownJoinsTheThreadAndWithoutNetworkNothingStarts)
{
    const std::set<std::string> before = threadsBeyond();
    winUseNetwork = 1;
    netInit();
    const std::set<std::string> started = threadsBeyond(before);
    EXPECT_EQ(started.size(), 1u);
    netShutdown();
    for (const std::string& thread : started)
        EXPECT_TRUE(waitUntilGone(thread)) << thread;
    EXPECT_EQ(netGetSocket(NET_FAMILY_IP), 0u);

    // Opened only now, so the lines of the first run stay out and the log must be empty.
    LogCapture log;
    winUseNetwork = 0;
    const std::set<std::string> idle = threadsBeyond();
    netInit();
    EXPECT_TRUE(threadsBeyond(idle).empty());
    EXPECT_EQ(netGetSocket(NET_FAMILY_IP), 0u);
    netShutdown();
    EXPECT_EQ(log.text(), "");
    winUseNetwork = 1;
}
