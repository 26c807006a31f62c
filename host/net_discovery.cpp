/*
 * Wraps one non-blocking IPv4 UDP socket for finding sessions, and turns text into IPv4 addresses
 * and back. Callers see addresses and ports in host byte order; they are swapped where a system
 * address structure is filled or read. Either listen or openForAsking gives the socket its
 * descriptor, dropping one held before, and sendTo and receive then work on it. parseEndpoint
 * takes the port off a text and leaves the rest to resolveIpv4.
 */
#include "host/net_discovery.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {

sockaddr_in ipv4(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

int openDatagram()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Without SO_BROADCAST the system refuses a send to a broadcast address.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    return fd;
}

bool bindTo(int fd, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in a = ipv4(address, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

}  // namespace

bool DiscoverySocket::listen(std::uint32_t address, std::uint16_t port)
{
    close();
    fd_ = openDatagram();
    if (fd_ < 0)
        return false;
    // Both options must be set before the bind, because that is where a port already in use is
    // turned down.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    if (!bindTo(fd_, address, port)) {
        close();
        return false;
    }
    return true;
}

bool DiscoverySocket::openForAsking(std::uint32_t address)
{
    close();
    fd_ = openDatagram();
    if (fd_ < 0)
        return false;
    // Port 0 lets the system pick a free one; answers come back to it as the source port of what
    // is sent.
    if (!bindTo(fd_, address, 0)) {
        close();
        return false;
    }
    return true;
}

void DiscoverySocket::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // With -1 here a second close, such as the destructor's, does nothing.
    fd_ = -1;
}

bool DiscoverySocket::sendTo(std::uint32_t address, std::uint16_t port, const void* data, std::size_t size)
{
    if (fd_ < 0)
        return false;
    const sockaddr_in a = ipv4(address, port);
    return ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(size);
}

bool DiscoverySocket::receive(void* buffer, std::size_t capacity, std::size_t* size, std::uint32_t* fromAddress,
                              std::uint16_t* fromPort)
{
    while (fd_ >= 0) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_TRUNC makes the result the datagram's full length, not the part copied: 600 bytes
        // arriving for a capacity of 512 give 600 and are skipped below.
        const ssize_t n = ::recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // The socket does not block, so an empty queue ends the loop here too, and looks to the
        // caller like any other error.
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) > capacity || from.sin_family != AF_INET)
            continue;
        *size = static_cast<std::size_t>(n);
        *fromAddress = ntohl(from.sin_addr.s_addr);
        *fromPort = ntohs(from.sin_port);
        return true;
    }
    return false;
}

std::vector<std::uint32_t> defaultBroadcastAddresses()
{
    // The general broadcast address goes in first, so the result is not empty even when the
    // interfaces cannot be listed.
    std::vector<std::uint32_t> out{0xFFFFFFFFu};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_BROADCAST) || !(i->ifa_flags & IFF_UP) || !i->ifa_broadaddr ||
            i->ifa_broadaddr->sa_family != AF_INET)
            continue;
        const std::uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
        // Two interfaces on one subnet share a broadcast address, which would otherwise be asked
        // twice.
        if (a && std::find(out.begin(), out.end(), a) == out.end())
            out.push_back(a);
    }
    ::freeifaddrs(list);
    return out;
}

bool resolveIpv4(std::string_view name, std::uint32_t* address)
{
    const std::string text(name);
    if (text.empty())
        return false;
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) == 1) {
        *address = ntohl(a.s_addr);
        return true;
    }
    addrinfo hints{};
    // Asking for IPv4 alone is what lets the first result be read as a sockaddr_in.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return true;
}

bool parseEndpoint(std::string_view text, std::uint16_t defaultPort, std::uint32_t* address, std::uint16_t* port)
{
    *port = defaultPort;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole rest must be a number from 1 to 65535: "host:2300" passes, while "host:",
        // "host:23x" and "host:70000" fail.
        if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 0xFFFF)
            return false;
        *port = static_cast<std::uint16_t>(value);
        text = text.substr(0, colon);
    }
    return resolveIpv4(text, address);
}

std::string formatIpv4(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace host
