// A UDP port of a test's own, for its discovery port, held for as long as
// the object lives: test programs run side by side never share one, and no
// socket of another program takes it between the moment the test chooses it
// and the moment its sessions bind it.
//
// The port is chosen by an exclusive bind of port 0, so the system hands out
// one that no socket uses. The socket then stays open, sharing the port
// (SO_REUSEADDR) with the discovery listeners of the test's own sessions,
// which share it in turn; any other socket that asks the system for a free
// port is kept off it. It is connected to itself, so it takes no datagram
// that is meant for a listener.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host::testing {

class ReservedUdpPort {
public:
    ReservedUdpPort()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t size = sizeof a;
        const int on = 1;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
            return;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~ReservedUdpPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReservedUdpPort(const ReservedUdpPort&) = delete;
    ReservedUdpPort& operator=(const ReservedUdpPort&) = delete;

    // 0 when no port could be had.
    operator std::uint16_t() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace host::testing
