/*
 * Receives datagrams on one IPX and one IP socket and hands them to callers through per-socket
 * queues. netInit starts a poller with receiveAll as its callback, then opens and registers the
 * sockets; receiveAll fills the queues and netRead empties them. Callers name sockets by handle,
 * while the poller uses socket numbers. One mutex guards the socket records and the last error,
 * and netShutdown stops the poller before it closes the records.
 */
#include "platform/net.h"

#include "host/sockets.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr u8 kStateDatagram = 2;

// The layer's own error classes.
constexpr u32 kClassUnknown = 1;
constexpr u32 kClassIllegalHandle = 22;

// Links a WinSock code to the layer's own class and text. The breaks flag marks errors after which
// receiveAll flags the socket as broken.
struct NetError {
    u32 code;
    u32 errorClass;
    bool breaks;
    const char* text;
};

constexpr NetError kErrors[] = {
    {0, 0, false, "No error"},
    {10093, 3, false, "WSAStartup() not called"},
    {10047, 5, false, "Address family not supported"},
    {10035, 7, false, "Call would block socket"},
    {10036, 6, false, "Blocking call is in progress"},
    {11001, 13, false, "Host not found"},
    {11002, 14, false, "Try again"},
    {11003, 15, false, "Unrecoverable error"},
    {11004, 16, false, "No data found"},
    {10024, 8, false, "No more socket descriptors"},
    {10055, 9, false, "No more buffer space"},
    {10043, 10, false, "Protocol not supported"},
    {10041, 11, false, "Illegal protocol for socket"},
    {10044, 12, false, "Socket not supported with this address family"},
    {10048, 17, false, "Address in use"},
    {10056, 18, false, "Socket is already connected"},
    {10049, 19, false, "Address not available"},
    {10061, 20, false, "Connection refused"},
    {10051, 21, false, "Network is unreachable"},
    {10060, 2, false, "Time out"},
    {10013, 25, false, "Access to address denied"},
    {10004, 26, false, "Network call canceled"},
    {10040, 30, false, "Datagram size too large"},
    {10065, 33, false, "Host unreachable"},
    {10038, 34, false, "Not a socket"},
    {10050, 4, true, "Network down"},
    {10052, 27, true, "Network has reset connection"},
    {10057, 28, true, "Socket not connected"},
    {10058, 29, true, "Socket has been shut down"},
    {10053, 31, true, "Connection was aborted due to timeout or failure."},
    {10054, 32, true, "Connection reset by remote host"},
};

// One open socket with its waiting packets. The two queue counters must change together with the
// queue, since netGetSocketInfo reports them; received also counts datagrams that were too large
// or dropped later.
struct NetSocket {
    NET_HANDLE handle;
    int socket;
    u8 state;
    u8 broken;
    std::unique_ptr<NetPacket> current;  // the packet last handed out by netRead
    std::deque<std::unique_ptr<NetPacket>> queue;  // oldest first
    u16 family;
    host::SocketAddress local;
    u32 queueLimit;
    u32 queuedPackets;
    u32 queuedBytes;
    u32 received;
};

// Guards the socket list, every queue and the last error.
std::mutex netMutex;
std::vector<std::unique_ptr<NetSocket>> netSockets;  // by ascending socket number
host::SocketPoller netPoller;
// Handles start at 1, leaving 0 to mean no socket.
NET_HANDLE netNextHandle = 1;
NET_HANDLE netIpxSocket = 0;
NET_HANDLE netIpSocket = 0;
bool netReady = false;
char netErrorText[64] = "No error";
u32 netErrorClass = 0;

// Every caller holds the lock. Text longer than 63 characters is cut to fit the buffer.
void setErrorClass(u32 errorClass, const char* text)
{
    netErrorClass = errorClass;
    std::snprintf(netErrorText, sizeof netErrorText, "%s", text);
}

// Records a WinSock error as the last error; true when it breaks the socket.
bool setError(u32 code)
{
    for (const NetError& error : kErrors)
        if (error.code == code) {
            setErrorClass(error.errorClass, error.text);
            return error.breaks;
        }
    char text[32];
    // A code outside the table gets class 1 and is not treated as breaking the socket.
    std::snprintf(text, sizeof text, "Unknown Error %u", code);
    setErrorClass(kClassUnknown, text);
    return false;
}

// The result may be used only while the lock is held, because closing the handle destroys the
// record.
NetSocket* findByHandle(NET_HANDLE handle)
{
    for (auto& record : netSockets)
        if (record->handle == handle)
            return record.get();
    return nullptr;
}

NetSocket* findBySocket(int socket)
{
    for (auto& record : netSockets)
        if (record->socket == socket)
            return record.get();
    return nullptr;
}

void openSocket(host::SocketFamily family, NET_HANDLE* global)
{
    auto record = std::make_unique<NetSocket>();
    u32 error = 0;
    record->socket = host::openDatagramSocket(family, &record->local, &error);
    std::lock_guard lock(netMutex);
    // On failure the global handle keeps its value, which is 0 on a first start, and the reason
    // becomes the last error.
    if (record->socket < 0) {
        setError(error);
        return;
    }
    record->handle = netNextHandle++;
    record->state = kStateDatagram;
    record->family = family == host::SocketFamily::Ip ? NET_FAMILY_IP : NET_FAMILY_IPX;
    record->queueLimit = NET_QUEUE_LIMIT;
    *global = record->handle;
    // Watching begins before the record is listed, but under the lock, so a receiveAll call for
    // this socket waits and then finds it.
    netPoller.watch(record->socket);
    auto at = std::lower_bound(netSockets.begin(), netSockets.end(), record->socket,
                               [](const auto& r, int socket) { return r->socket < socket; });
    netSockets.insert(at, std::move(record));
}

// Queues every datagram waiting on the socket, one at a time under the lock.
void receiveAll(int socket)
{
    for (;;) {
        auto packet = std::make_unique<NetPacket>();
        std::lock_guard lock(netMutex);
        // Looked up again in each round: the lock is released between datagrams, so the socket may
        // have been closed meanwhile.
        NetSocket* record = findBySocket(socket);
        if (!record)
            return;
        size_t length = 0;
        host::SocketAddress from;
        u32 error = 0;
        host::ReceiveResult result = host::receiveDatagram(socket, packet->data, NET_PACKET_DATA, &length, &from, &error);
        // An oversized datagram is counted but not queued, and reading goes on with the next one.
        if (result == host::ReceiveResult::TooLarge) {
            record->received++;
            continue;
        }
        if (result == host::ReceiveResult::Failed && setError(error))
            record->broken = 1;
        if (result != host::ReceiveResult::Datagram || length == 0)
            return;
        packet->length = static_cast<u32>(length);
        packet->receiveTime = winGetTimeMs();
        packet->family = from.family == host::SocketFamily::Ip ? NET_FAMILY_IP : NET_FAMILY_IPX;
        packet->port = from.port;
        packet->address = from.address;
        std::copy(std::begin(from.ipxNetwork), std::end(from.ipxNetwork), packet->ipxNetwork);
        std::copy(std::begin(from.ipxNode), std::end(from.ipxNode), packet->ipxNode);
        record->received++;
        record->queue.push_back(std::move(packet));
        record->queuedPackets++;
        record->queuedBytes += static_cast<u32>(length);
        // The check follows each insertion, so the queue is over by one at most and dropping the
        // oldest packet restores the limit.
        if (record->queuedPackets > record->queueLimit) {
            record->queuedPackets--;
            record->queuedBytes -= record->queue.front()->length;
            record->queue.pop_front();
        }
    }
}

// Takes the record out of the list and closes its socket; the caller holds
// the lock.
void closeRecord(NET_HANDLE handle)
{
    auto at = std::find_if(netSockets.begin(), netSockets.end(), [handle](const auto& r) { return r->handle == handle; });
    if (at == netSockets.end())
        return;
    // Unwatched before it is closed, because the system may give a closed socket's number to a new
    // one. Erasing the record also frees its queue and the packet last returned by netRead.
    netPoller.unwatch((*at)->socket);
    host::closeSocket((*at)->socket);
    netSockets.erase(at);
}

}  // namespace

void netInit()
{
    if (!winUseNetwork)
        return;
    logPrintf("NET: WinSock v%u.%u \"%s\", Status: %s, Host: %s", 1u, 1u, "BSD sockets", "Running",
              host::hostName().c_str());
    u32 error = 0;
    // The poller must run first, since openSocket registers each socket with it.
    if (!netPoller.start(receiveAll, &error)) {
        std::lock_guard lock(netMutex);
        setError(error);
        logPrintf("NET: The network thread could not be started, no network support");
        return;
    }
    openSocket(host::SocketFamily::Ipx, &netIpxSocket);
    openSocket(host::SocketFamily::Ip, &netIpSocket);
    // Set even when a socket failed to open; that handle then stays 0.
    netReady = true;
}

void netShutdown()
{
    if (!netReady)
        return;
    logPrintf("NET: Closing network system");
    // Stopped before the lock is taken, because receiveAll needs the same lock to finish its
    // round.
    netPoller.stop();
    std::lock_guard lock(netMutex);
    // A handle of 0 matches no record, so a socket that never opened is passed over.
    closeRecord(netIpxSocket);
    closeRecord(netIpSocket);
    while (!netSockets.empty())
        closeRecord(netSockets.front()->handle);
    netIpxSocket = netIpSocket = 0;
    netReady = false;
}

bool netClose(NET_HANDLE handle)
{
    {
        // The handle is looked up before anything is closed: a number that
        // names no open socket touches nothing.
        std::lock_guard lock(netMutex);
        if (handle != 0 && findByHandle(handle)) {
            closeRecord(handle);
            return true;
        }
        setErrorClass(kClassIllegalHandle, "Illegal NET_HANDLE");
    }
    // Logged after the lock is released, so other threads need not wait for the log.
    logPrintf("NET: %s failed: %s", "netClose", "Illegal NET_HANDLE");
    return false;
}

void netRunAcceptCallbacks() {}

NET_HANDLE netGetSocket(u16 family)
{
    std::lock_guard lock(netMutex);
    // Any family other than IP selects the IPX socket.
    return family == NET_FAMILY_IP ? netIpSocket : netIpxSocket;
}

bool netGetSocketInfo(NET_HANDLE handle, NetSocketInfo* info)
{
    std::lock_guard lock(netMutex);
    const NetSocket* record = findByHandle(handle);
    // An unknown handle leaves both info and the last error unchanged.
    if (!record)
        return false;
    *info = {record->family, record->local.port, record->local.address, record->broken, record->queuedPackets,
             record->queuedBytes, record->received};
    return true;
}

const NetPacket* netRead(NET_HANDLE handle)
{
    std::lock_guard lock(netMutex);
    NetSocket* record = findByHandle(handle);
    if (!record || record->queue.empty())
        return nullptr;
    // The record keeps ownership, so the returned packet stays valid only until the next
    // successful read on this handle or until the socket closes. Storing it here frees the packet
    // handed out before.
    record->current = std::move(record->queue.front());
    record->queue.pop_front();
    record->queuedPackets--;
    record->queuedBytes -= record->current->length;
    return record->current.get();
}

const char* netGetErrorText()
{
    std::lock_guard lock(netMutex);
    // Points at the shared buffer, whose text changes with the next recorded error.
    return netErrorText;
}

u32 netGetErrorClass()
{
    std::lock_guard lock(netMutex);
    return netErrorClass;
}
