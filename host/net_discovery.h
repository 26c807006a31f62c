// The datagram socket that session discovery uses: the host answers on a
// known port, a player looking for sessions asks from a port of its own, by
// broadcast on the local network or at one address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class DiscoverySocket {
public:
    DiscoverySocket() = default;
    ~DiscoverySocket() { close(); }
    DiscoverySocket(const DiscoverySocket&) = delete;
    DiscoverySocket& operator=(const DiscoverySocket&) = delete;

    // Binds address:port, shared with other hosts on the same machine, so
    // that each of them hears a broadcast. Addresses are IPv4 in host order.
    bool listen(std::uint32_t address, std::uint16_t port);
    // A broadcast-enabled socket on a free port.
    bool openForAsking(std::uint32_t address);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool sendTo(std::uint32_t address, std::uint16_t port, const void* data, std::size_t size);
    // The next datagram without waiting; false when none is there. A datagram
    // longer than capacity is taken off and dropped.
    bool receive(void* buffer, std::size_t capacity, std::size_t* size, std::uint32_t* fromAddress,
                 std::uint16_t* fromPort);

private:
    int fd_ = -1;
};

// Where a broadcast goes by default: 255.255.255.255 and the broadcast
// address of every interface that has one.
std::vector<std::uint32_t> defaultBroadcastAddresses();

// An IPv4 address in dotted form or a host name, in host byte order.
bool resolveIpv4(std::string_view name, std::uint32_t* address);

// "host" or "host:port": the address and the port (defaultPort when none).
bool parseEndpoint(std::string_view text, std::uint16_t defaultPort, std::uint32_t* address,
                   std::uint16_t* port);

std::string formatIpv4(std::uint32_t address);

}  // namespace host
