// Datagram sockets over the system's BSD sockets, with errors given as the
// WinSock numbers the socket layer's error table knows, and a thread that
// waits for datagrams on a set of sockets with poll().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

enum class SocketFamily { Ipx, Ip };

// An address as the socket layer keeps it: port and IPv4 address in host
// order for IP; network, node and socket number for IPX.
struct SocketAddress {
    SocketFamily family = SocketFamily::Ip;
    std::uint16_t port = 0;
    std::uint32_t address = 0;
    std::uint8_t ipxNetwork[4] = {};
    std::uint8_t ipxNode[6] = {};
};

// The WinSock number for a system error number (EAFNOSUPPORT gives 10047);
// an error WinSock has no number for gives 10000 + the system's number.
std::uint32_t winsockError(int error);

// A non-blocking, broadcast-enabled datagram socket bound to port 0 of the
// family's loopback address, with its local address read back. The socket,
// or -1 with *error set to the WinSock number of the failure.
int openDatagramSocket(SocketFamily family, SocketAddress* local, std::uint32_t* error);
void closeSocket(int socket);

enum class ReceiveResult { Datagram, Nothing, TooLarge, Failed };
// Takes the next datagram without waiting. A datagram longer than capacity is
// taken off and dropped whole (TooLarge), as WinSock does, rather than cut.
ReceiveResult receiveDatagram(int socket, void* buffer, std::size_t capacity, std::size_t* length,
                              SocketAddress* from, std::uint32_t* error);

// The machine's name, cut to at most 127 characters.
std::string hostName();

// A thread that waits on the watched sockets and calls onReadable(socket)
// for each one that has data, until stop(). It runs at normal priority.
class SocketPoller {
public:
    SocketPoller() = default;
    ~SocketPoller();
    SocketPoller(const SocketPoller&) = delete;
    SocketPoller& operator=(const SocketPoller&) = delete;

    // Starts the thread; false (with *error) when it cannot be started.
    bool start(std::function<void(int socket)> onReadable, std::uint32_t* error);
    void watch(int socket);
    // After unwatch returns, the thread no longer waits on the socket; it may
    // still be reporting it once from a wait that was under way.
    void unwatch(int socket);
    // Wakes the thread and joins it.
    void stop();
    bool running() const { return thread_.joinable(); }

private:
    void run();
    void wake();

    std::function<void(int)> onReadable_;
    std::thread thread_;
    int wakeFd_ = -1;
    std::mutex mutex_;
    std::vector<int> sockets_;
    bool stopping_ = false;
};

}  // namespace host
