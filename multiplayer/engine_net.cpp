/*
 * Holds the network game's shared tables and the helpers for its datagrams: checksums, packet
 * building, player records and action buffers. Outgoing actions gather behind a four-byte header,
 * in ClientActions on the client and in one buffer per slot on the server. Received payloads go
 * through walkActions, which steps by NetActionSize, filters ids by direction and passes the rest
 * to NetActionHandler. While the sizes are 0, a walk stops at its first action.
 */
#include "multiplayer/engine_net.h"

#include "engine/little_endian.h"
#include "gameplay/error_report.h"
#include "gameplay/game_state.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"
#include "platform/input.h"
#include "platform/startup.h"

#include <cstring>

namespace {

// Stream reads fail with -1 and writes with false until engineNetIo is given other functions.
constexpr EngineNetIo kPlatformIo = {
    netRead,
    [](NET_HANDLE, u8*, u32) -> i32 { return -1; },
    [](NET_HANDLE, const u8*, u32) { return false; },
    [](NET_HANDLE socket) {
        if (socket)
            netClose(socket);
    },
    winGetTimeMs,
};

// The most bytes the 32-bit sums can take between reductions: with both starting at 255 and every
// byte 255, s2 reaches 4,294,278,030, just below 2^32. One more byte could overflow it.
constexpr u32 kChecksumBlock = 5802;

// Walks the actions of a datagram's payload, handing each accepted id to the
// handler; it stops at an unknown action (no size) and at one larger than
// what is left.
void walkActions(const u8* payload, u32 size, i32 fromSlot, const bool (&accepted)[actLAST])
{
    u32 at = 0;
    while (at < size) {
        // The id is the low six bits, so 33 to 63 can arrive and must be stopped before they index
        // the tables.
        const u8 id = payload[at] & 0x3F;
        if (id >= actLAST)
            return;
        const u32 length = NetActionSize[id];
        if (length == 0 || length > size - at)
            return;
        if (accepted[id])
            NetActionHandler(id, payload + at, length, fromSlot);
        at += length;
    }
}

template <std::size_t N>
constexpr auto idSet(const u8 (&ids)[N])
{
    struct Set {
        bool on[actLAST] = {};
    } set;
    for (u8 id : ids)
        set.on[id] = true;
    return set;
}

constexpr u8 kFromClientIds[] = {1, 7, 10, 11, 12, 15, 17, 18, 19, 20, 21, 23, 24, 25, 27, 28, 29};
constexpr u8 kFromServerIds[] = {1, 7, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 29, 30};
// Ids 13, 14, 26 and 30 are accepted only from the server, 28 only from a client; a known id
// outside the set is skipped by its size and the walk goes on.
constexpr auto kFromClient = idSet(kFromClientIds);
constexpr auto kFromServer = idSet(kFromServerIds);

// Sets the type and a zero sequence, leaving bytes 0 and 1, the checksum's place, untouched.
// Callers check the size first, because after a restart at 4 the action is copied without another
// test.
void appendAction(u8* buffer, u32* fill, u8 type, const u8* action, u32 size)
{
    buffer[2] = type;
    buffer[3] = 0;
    if (*fill < 4)
        *fill = 4;
    // With 240 bytes filled, an action of 20 would reach 260, so it goes to offset 4 and the fill
    // becomes 24.
    if (*fill + size > kActionBufferLimit)
        *fill = 4;  // what the full buffer held is lost
    std::memcpy(buffer + *fill, action, size);
    *fill += size;
}

}  // namespace

EngineNetIo engineNetIo = kPlatformIo;

u8 NetUseSecondPort = 0;
const char* const kClientStateNames[6] = {"Not Connected",    "Pinging Servers",  "Connecting",
                                          "Handle Connected", "Client Connected", "Playing"};
LocalClientState LocalClient;
ServerClient ServerClients[kServerSlots];
PendingConnection PendingConnections[16];
NET_HANDLE ServerDatagram = 0;
ServerListEntry ServerList[kServerListSize];
NetPlayerState NetPlayers[kServerSlots * 4];
u8 NetActionSize[actLAST] = {};
void (*NetActionHandler)(u8, const u8*, u32, i32) = [](u8, const u8*, u32, i32) {};
u8 ClientActions[kActionBufferSize];
u32 ClientActionFill = 0;
u32 PositionRing[64];
char ServerText[16][64];
u8 ServerTextSwitch = 0;

u16 NetChecksum(u16 start, const u8* bytes, u32 length)
{
    if (!bytes)
        return 1;
    if (length == 0)
        return start;
    // The start value carries both sums: 257 is s1 = 1 and s2 = 1. Bytes 2 and 3 then give s1 = 6
    // and s2 = 10, returned as 0x0A06.
    u32 s1 = start & 0xFF, s2 = (start >> 8) & 0xFF;
    while (length > 0) {
        const u32 block = length < kChecksumBlock ? length : kChecksumBlock;
        for (u32 i = 0; i < block; ++i) {
            s1 += bytes[i];
            s2 += s1;
        }
        s1 %= 251;
        s2 %= 251;
        bytes += block;
        length -= block;
    }
    return static_cast<u16>((s2 << 8) | s1);
}

void NetVersion(u8 out[4])
{
    // Up to four characters after the first two are copied, and unused bytes stay 0: "1.23" gives
    // '2', '3', 0, 0.
    std::memset(out, 0, 4);
    const char* text = platformHooks.appInfo ? platformHooks.appInfo->networkVersion : nullptr;
    if (!text || std::strlen(text) < 2)
        return;
    std::memcpy(out, text + 2, strnlen(text + 2, 4));
}

std::vector<u8> MakeGamePacket(u8 type, u8 sequence, const std::vector<u8>& payload)
{
    std::vector<u8> packet(4 + payload.size());
    packet[2] = type;
    packet[3] = sequence;
    if (!payload.empty())
        std::memcpy(packet.data() + 4, payload.data(), payload.size());
    // The checksum covers everything after itself, so it is computed once type, sequence and
    // payload are in place.
    storeU16(packet.data(), NetChecksum(kNetChecksumStart, packet.data() + 2, static_cast<u32>(packet.size() - 2)));
    return packet;
}

void NullHook() {}

bool ValidGamePacket(const NetPacket& p)
{
    // The length test comes first: under two bytes, length - 2 would wrap around.
    return p.length >= 4 && p.length <= NET_PACKET_DATA &&
           loadU16(p.data) == NetChecksum(kNetChecksumStart, p.data + 2, p.length - 2);
}

// From 5 to 9 adds 3 lost, and a repeat counts as nothing. After 255 no number counts, which also
// lets the sequence wrap to 0.
void CountNetSequence(u8 s, u8* last, u32* lost, u32* outOfOrder)
{
    if (s > *last + 1)
        *lost += s - *last - 1u;
    else if (s < *last && *last != 255)
        ++*outOfOrder;
    *last = s;
}

// A first byte of 0xC5 is number 5 with health 3; an x word of 0x8064 is x = 100 with flag bit 0
// set.
NetPlayerState ReadNetPlayerRecord(const u8* r)
{
    NetPlayerState s{};
    s.number = r[0] & 0x3F;
    s.health = r[0] >> 6;
    s.input = loadU16(r + 1);
    const u16 x = loadU16(r + 3), y = loadU16(r + 5);
    s.x = x & 0x7FFF;
    s.y = y & 0x7FFF;
    s.flags = static_cast<u8>((x >> 15) | ((y >> 15) << 1));
    s.stateBits = loadU16(r + 7);
    s.speedX = static_cast<i8>(r[9]);
    s.speedY = static_cast<i8>(r[10]);
    return s;
}

// Packs the same layout; a number above 63, health above 3 or a coordinate above 0x7FFF loses its
// upper bits.
void WriteNetPlayerRecord(const NetPlayerState& s, u8* r)
{
    r[0] = static_cast<u8>((s.number & 0x3F) | (s.health << 6));
    storeU16(r + 1, s.input);
    storeU16(r + 3, static_cast<u16>((s.x & 0x7FFF) | ((s.flags & 1) << 15)));
    storeU16(r + 5, static_cast<u16>((s.y & 0x7FFF) | (((s.flags >> 1) & 1) << 15)));
    storeU16(r + 7, s.stateBits);
    r[9] = static_cast<u8>(s.speedX);
    r[10] = static_cast<u8>(s.speedY);
}

void NetQueueAction(const u8* action, u32 size)
{
    if (size + 4 >= kActionBufferLimit)
        InternalError("Illegal Net Action. Action %i too large %u", action[0] & 0x3F, size);
    appendAction(ClientActions, &ClientActionFill, 8, action, size);
}

void NetBroadcastAction(const u8* action, u32 size, i32 exceptSlot)
{
    if (size + 4 >= kActionBufferLimit)
        InternalError("Illegal Net Action. Action %i too large %u", action[0] & 0x3F, size);
    // Slot 0 is not a client, so an exceptSlot of 0 leaves nobody out.
    for (i32 slot = 1; slot < kServerSlots; ++slot)
        if (slot != exceptSlot && ServerClients[slot].state == CLIENT_PLAYING)
            appendAction(ServerClients[slot].actions, &ServerClients[slot].actionFill, 7, action, size);
}

void NetClearClientBuffer(i32 slot)
{
    if (slot > 0 && slot < kServerSlots)
        ServerClients[slot].actionFill = 4;
}

void NetApplyClientActions(i32 slot, const u8* payload, u32 size) { walkActions(payload, size, slot, kFromClient.on); }

void NetApplyServerActions(const u8* payload, u32 size) { walkActions(payload, size, 0, kFromServer.on); }

void Net_RecordPosition()
{
    const Tplayer& p = LocalPlayer;
    // Keeps the upper 16 bits of each coordinate, y in the high half: y 0x00C80000 and x
    // 0x00640000 give 0x00C80064. An entry is overwritten 64 ticks later.
    PositionRing[GameTicks % 64] = (static_cast<u32>(p.m_y) & 0xFFFF0000u) | (static_cast<u32>(p.m_x) >> 16);
}

// The battle modes (GameMode 2, 4 and 5) step their restarts and state
// actions here; their actions' contents are not fixed, and the game runs
// mode 0, so a step keeps the position ring.
void Net_Step() { Net_RecordPosition(); }

// Player entries get kNoPlayer after the zero fill, since 0 would be a player number. Handles are
// zeroed without being closed, and the action sizes, the handler and engineNetIo keep their
// values.
void ResetEngineNet()
{
    LocalClient = LocalClientState{};
    LocalClient.lastSequence = 255;
    std::memset(ServerClients, 0, sizeof ServerClients);
    for (ServerClient& c : ServerClients)
        std::memset(c.players, kNoPlayer, sizeof c.players);
    std::memset(PendingConnections, 0, sizeof PendingConnections);
    std::memset(ServerList, 0, sizeof ServerList);
    std::memset(NetPlayers, 0, sizeof NetPlayers);
    std::memset(ClientActions, 0, sizeof ClientActions);
    ClientActionFill = 0;
    std::memset(PositionRing, 0, sizeof PositionRing);
    std::memset(ServerText, 0, sizeof ServerText);
    ServerDatagram = 0;
}

namespace {

// Runs the reset at program start, because zeroed globals alone would lack the 255 markers.
[[maybe_unused]] const bool kTablesStartCleared = (ResetEngineNet(), true);

}  // namespace
