// The engine network's server and client on arbitrary traffic: datagrams
// (with their checksum made right, so that the handlers behind it are
// reached, or as they came), stream bytes, join requests and time. Nothing
// may crash, and every buffer and text stays within its bounds.
//
// The input is a list of records: an operation byte, a length byte and that
// many bytes.
#include "multiplayer/engine_net.h"
#include "platform/startup.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// Replaces real sockets with queues: kFuzzIo serves the engine from the traffic global, and the
// handle constants select the queue. For each input setUp clears that state and seats the
// connections, then the records are decoded one at a time into a queued datagram, a stream chunk
// or a clock step. After each record the server and the client run once, and checkBounds aborts if
// a limit is broken. The I/O table and action sizes are installed once, before the first input.
constexpr NET_HANDLE kClientDatagram = 1, kClientStream = 2, kServerDatagramSocket = 3, kClientSlotStream = 4,
                     kPendingStream = 5;
constexpr u32 kPeerAddress = 0x7F000001;
constexpr u16 kPeerPort = 40401;

struct Traffic {
    std::deque<NetPacket> serverDatagrams, clientDatagrams;
    std::deque<std::vector<u8>> slotStream, clientStream, pendingStream;
    // Holds the datagram last handed out, so that the returned pointer outlives its queue entry;
    // the next datagram received on either socket overwrites it.
    NetPacket current{};
    u32 clock = 50000;
} traffic;

std::deque<std::vector<u8>>* streamOf(NET_HANDLE socket)
{
    switch (socket) {
    case kClientStream: return &traffic.clientStream;
    case kClientSlotStream: return &traffic.slotStream;
    case kPendingStream: return &traffic.pendingStream;
    default: return nullptr;
    }
}

// The initializers are positional: datagram receive, stream receive, send, close, clock. Their
// order must match the members of EngineNetIo.
const EngineNetIo kFuzzIo = {
    [](NET_HANDLE socket) -> const NetPacket* {
        std::deque<NetPacket>* queue = socket == kServerDatagramSocket ? &traffic.serverDatagrams
                                       : socket == kClientDatagram     ? &traffic.clientDatagrams
                                                                       : nullptr;
        if (!queue || queue->empty())
            return nullptr;
        traffic.current = queue->front();
        queue->pop_front();
        return &traffic.current;
    },
    [](NET_HANDLE socket, u8* into, u32 size) -> i32 {
        std::deque<std::vector<u8>>* queue = streamOf(socket);
        // Nothing waiting gives -2, kept apart from the 0 that reports a closed peer.
        if (!queue || queue->empty())
            return -2;
        std::vector<u8>& next = queue->front();
        // An empty chunk comes from a stream record of length 0, so the input can close a
        // connection at any point.
        if (next.empty()) {
            queue->pop_front();
            return 0;  // the peer closed
        }
        // A read takes from one chunk only and leaves the rest queued: a chunk of 10 bytes read
        // with size 4 yields 4, 4 and then 2. Short reads are thus part of what is tested.
        const u32 n = std::min<u32>(size, static_cast<u32>(next.size()));
        std::memcpy(into, next.data(), n);
        next.erase(next.begin(), next.begin() + n);
        if (next.empty())
            queue->pop_front();
        return static_cast<i32>(n);
    },
    [](NET_HANDLE, const u8* bytes, u32 size) {
        for (u32 i = 0; i < size; ++i)
            fuzz::sink = fuzz::sink + bytes[i];
        return true;
    },
    [](NET_HANDLE) {},
    [] { return traffic.clock; },
};

NetPacket datagram(const u8* bytes, u32 size, bool fixChecksum)
{
    NetPacket p{};
    p.family = NET_FAMILY_IP;
    p.address = kPeerAddress;
    p.port = kPeerPort;
    p.length = std::min<u32>(size, NET_PACKET_DATA);
    std::memcpy(p.data, bytes, p.length);
    // The sum covers everything after the first two bytes and is stored in those two, low byte
    // first. A datagram shorter than 2 bytes has no room for it and goes out as it came.
    if (fixChecksum && p.length >= 2) {
        const u16 sum = NetChecksum(kNetChecksumStart, p.data + 2, p.length - 2);
        p.data[0] = static_cast<u8>(sum);
        p.data[1] = static_cast<u8>(sum >> 8);
    }
    return p;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

void checkBounds()
{
    check(LocalClient.streamBuffer.fill <= kStreamBufferSize);
    check(ClientActionFill <= kActionBufferSize);
    for (const ServerClient& c : ServerClients)
        check(c.streamBuffer.fill <= kStreamBufferSize && c.actionFill <= kActionBufferSize);
    for (const PendingConnection& p : PendingConnections)
        check(p.fill <= sizeof p.request);
    for (const auto& text : ServerText)
        check(terminated(text, sizeof text));
    // The name of an unused entry is not checked.
    for (const ServerListEntry& e : ServerList)
        check(!e.used || terminated(e.name, sizeof e.name));
}

// A client seated in server slot 1, a pending connection, and the local
// client playing, each with sockets of the fuzz traffic.
void setUp()
{
    // The reset comes before the seating below, which copies the fresh clock value of 50000 into
    // its timestamps.
    traffic = Traffic{};
    ResetEngineNet();
    ServerDatagram = kServerDatagramSocket;
    ServerTextSwitch = 1;
    ServerClient& c = ServerClients[1];
    c.state = CLIENT_PLAYING;
    c.address = kPeerAddress;
    c.port = kPeerPort;
    c.stream = kClientSlotStream;
    c.lastActivityMs = traffic.clock;
    c.lastSequence = 255;
    c.actionFill = 4;
    c.players[0] = 0;
    c.players[1] = 5;
    PendingConnections[0].stream = kPendingStream;
    // One above the seated client's address, so the two peers differ although they share a port.
    PendingConnections[0].address = kPeerAddress + 1;
    PendingConnections[0].port = kPeerPort;
    PendingConnections[0].sinceMs = traffic.clock;
    LocalClient.state = CLIENT_PLAYING;
    LocalClient.datagram = kClientDatagram;
    LocalClient.stream = kClientStream;
    LocalClient.lastDatagramMs = traffic.clock;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static AppInfo app{};
    app.name = "fuzz";
    app.networkVersion = "1.13  ";
    platformHooks.appInfo = &app;
    engineNetIo = kFuzzIo;
    // The game leaves every action size at 0; sizes of their own let the
    // fuzzer reach the walk over a datagram's actions.
    for (u32 id = 0; id < actLAST; ++id)
        NetActionSize[id] = static_cast<u8>(1 + id % 12);
    NetActionHandler = [](u8, const u8* action, u32 size, i32) {
        for (u32 i = 0; i < size; ++i)
            fuzz::sink = fuzz::sink + action[i];
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    setUp();
    size_t at = 0;
    // A record needs both header bytes; a single byte left at the end is ignored.
    while (at + 2 <= size) {
        const u8 operation = data[at] % 7;
        // The length is cut to what remains: with size 10, at 4 and a length byte of 200, 4 bytes
        // are left after the header and length is 4.
        const u32 length = std::min<u32>(data[at + 1], static_cast<u32>(size - at - 2));
        const u8* bytes = data + at + 2;
        at += 2 + length;
        switch (operation) {
        case 0: traffic.serverDatagrams.push_back(datagram(bytes, length, true)); break;
        case 1: traffic.serverDatagrams.push_back(datagram(bytes, length, false)); break;
        case 2: traffic.clientDatagrams.push_back(datagram(bytes, length, true)); break;
        case 3: traffic.slotStream.emplace_back(bytes, bytes + length); break;
        case 4: traffic.clientStream.emplace_back(bytes, bytes + length); break;
        case 5: traffic.pendingStream.emplace_back(bytes, bytes + length); break;
        // Only the length counts here and the payload is skipped. A length of 30 moves the clock
        // by 3000, and the largest, 255, by 25500.
        case 6: traffic.clock += length * 100; break;
        }
        // Running both sides after every record, not once at the end, makes the order of the
        // records matter and ties a broken bound to the record that caused it.
        Server_Do();
        Client_Do();
        Server_BroadcastState();
        checkBounds();
    }
    return 0;
}
