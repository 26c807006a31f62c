/*
 * Wraps datagram sockets and a thread that polls them, with errors given as WinSock numbers. A
 * socket from openDatagramSocket can be handed to SocketPoller::watch; the thread then reports it
 * through the callback when it is readable, and receiveDatagram takes the datagram off. The socket
 * list and the stop flag are shared with the thread under mutex_, and a change to them is followed
 * by a write to an eventfd that breaks off the poll under way. The poller does not own the sockets
 * and never closes them.
 */
#include "host/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {

// The IPX address as the old socket interface defined it; the system's
// headers no longer carry it.
struct IpxSocketAddress {
    // The struct is cast to sockaddr and filled by the system, so order and sizes of the fields
    // must stay: 2 + 2 + 4 + 6 + 1 + 1 makes 16 bytes without padding.
    sa_family_t family;
    std::uint16_t port;        // network order
    std::uint32_t network;     // network order
    unsigned char node[6];
    std::uint8_t type;
    unsigned char zero;
};

constexpr int kIpxProtocol = 0;

}  // namespace

std::uint32_t winsockError(int error)
{
    switch (error) {
    case 0: return 0;
    case EINTR: return 10004;
    case EACCES: return 10013;
    // Several system errors can share one WinSock number, so the mapping cannot be turned round.
    case EMFILE:
    case ENFILE: return 10024;
    case EWOULDBLOCK: return 10035;
    case EINPROGRESS: return 10036;
    case ENOTSOCK:
    case EBADF: return 10038;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT:
    case EOPNOTSUPP: return 10044;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTUNREACH: return 10065;
    default: return 10000 + static_cast<std::uint32_t>(error);
    }
}

// The caller owns the returned descriptor and gives it back with closeSocket.
int openDatagramSocket(SocketFamily family, SocketAddress* local, std::uint32_t* error)
{
    int domain = family == SocketFamily::Ip ? AF_INET : AF_IPX;
    int fd = socket(domain, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, family == SocketFamily::Ip ? 0 : kIpxProtocol);
    if (fd < 0) {
        *error = winsockError(errno);
        return -1;
    }
    int on = 1;
    bool ok = setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
    *local = {};
    local->family = family;
    if (ok && family == SocketFamily::Ip) {
        // Loopback only: nothing outside this machine needs to reach it.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Port 0 lets the system choose a free port, and only getsockname after the bind tells
        // which. When bind fails, && skips the second call and errno stays that of the bind.
        ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        local->port = ntohs(address.sin_port);
        local->address = ntohl(address.sin_addr.s_addr);
    } else if (ok) {
        IpxSocketAddress address{};
        address.family = AF_IPX;
        socklen_t size = sizeof address;
        ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        local->port = ntohs(address.port);
        // Copied byte for byte, so the network number stays in network order, unlike the port.
        std::memcpy(local->ipxNetwork, &address.network, 4);
        std::memcpy(local->ipxNode, address.node, 6);
    }
    if (!ok) {
        *error = winsockError(errno);
        close(fd);
        return -1;
    }
    return fd;
}

void closeSocket(int socket)
{
    if (socket >= 0)
        close(socket);
}

ReceiveResult receiveDatagram(int socket, void* buffer, std::size_t capacity, std::size_t* length,
                              SocketAddress* from, std::uint32_t* error)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    ssize_t got;
    // MSG_TRUNC makes recvfrom return the datagram's full length even when the buffer is smaller:
    // 600 bytes sent to a 512-byte buffer give 600, which the capacity check below catches. A call
    // broken off by a signal is repeated.
    do
        got = recvfrom(socket, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        // An empty queue is no error, so *error stays as it was. *length and *from are written
        // only for a Datagram result.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReceiveResult::Nothing;
        *error = winsockError(errno);
        return ReceiveResult::Failed;
    }
    if (static_cast<std::size_t>(got) > capacity) {
        *error = winsockError(EMSGSIZE);
        return ReceiveResult::TooLarge;
    }
    *length = static_cast<std::size_t>(got);
    *from = {};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        from->family = SocketFamily::Ip;
        from->port = ntohs(in->sin_port);
        from->address = ntohl(in->sin_addr.s_addr);
    } else if (address.ss_family == AF_IPX) {
        const auto* ipx = reinterpret_cast<const IpxSocketAddress*>(&address);
        from->family = SocketFamily::Ipx;
        from->port = ntohs(ipx->port);
        std::memcpy(from->ipxNetwork, &ipx->network, 4);
        std::memcpy(from->ipxNode, ipx->node, 6);
    }
    return ReceiveResult::Datagram;
}

std::string hostName()
{
    char name[128];
    if (gethostname(name, sizeof name) != 0)
        return "";
    name[sizeof name - 1] = '\0';  // a cut name need not end in a NUL
    return name;
}

SocketPoller::~SocketPoller()
{
    // A std::thread destroyed while joinable ends the program, so the thread is joined first.
    stop();
}

// Not to be called while the thread runs: wakeFd_ would be overwritten, and assigning to a
// joinable std::thread ends the program.
bool SocketPoller::start(std::function<void(int)> onReadable, std::uint32_t* error)
{
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        *error = winsockError(errno);
        return false;
    }
    // Set before the thread exists, so run sees the callback and the cleared flag without further
    // locking.
    onReadable_ = std::move(onReadable);
    stopping_ = false;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        *error = winsockError(e.code().value());
        // Gives the descriptor back, so a failed start leaves nothing open and can be tried again.
        close(wakeFd_);
        wakeFd_ = -1;
        return false;
    }
    return true;
}

void SocketPoller::watch(int socket)
{
    {
        std::lock_guard lock(mutex_);
        // Works before start too: wake then does nothing, and run finds the socket on its first
        // pass.
        sockets_.push_back(socket);
    }
    wake();
}

void SocketPoller::unwatch(int socket)
{
    {
        std::lock_guard lock(mutex_);
        std::erase(sockets_, socket);
    }
    wake();
}

void SocketPoller::stop()
{
    // A second stop, or one without a start, does nothing. It must come from another thread than
    // the poller's, since a thread cannot join itself.
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
    // Only after the join, as run uses wakeFd_ until it returns. The list needs no lock any more
    // for the same reason.
    close(wakeFd_);
    wakeFd_ = -1;
    sockets_.clear();
}

void SocketPoller::wake()
{
    if (wakeFd_ < 0)
        return;
    std::uint64_t one = 1;
    ssize_t ignored = write(wakeFd_, &one, sizeof one);
    (void)ignored;  // a full counter is already a pending wake
}

void SocketPoller::run()
{
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt on each pass from the shared list, with the wake descriptor as entry 0. Since
        // poll and the callback run on this copy without mutex_, a callback may itself call watch
        // or unwatch.
        fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            for (int socket : sockets_)
                fds.push_back(pollfd{socket, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;  // interrupted: look again
        // Sockets that became ready in the same poll are not lost: their data is still queued, so
        // the next pass reports them. The read sets the counter to zero, and several wakes count
        // as one.
        if (fds[0].revents) {
            std::uint64_t count;
            ssize_t ignored = read(wakeFd_, &count, sizeof count);
            (void)ignored;
            continue;  // the set changed or a stop was asked for
        }
        // A socket is reported on every pass until its data is taken, so the callback has to see
        // that it is read.
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLERR))
                onReadable_(fds[i].fd);
    }
}

}  // namespace host
