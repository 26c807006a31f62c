/*
 * Runs the engine's network routines against queues in memory instead of sockets. Each test puts
 * datagrams or stream bytes under a handle, calls a client or server routine, and checks the
 * engine's globals and what was written. The fixture installs the fake functions and resets the
 * engine's network state before each test; time moves only when a test changes the fake clock.
 */
#include "engine/little_endian.h"
#include "gameplay/game_state.h"
#include "multiplayer/engine_net.h"
#include "platform/startup.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Sockets of our own for the routines: datagrams and stream bytes queued by
// the test, what they write recorded, a clock the test moves.
struct FakeNet {
    std::map<NET_HANDLE, std::deque<NetPacket>> datagrams;
    std::map<NET_HANDLE, std::deque<std::vector<u8>>> reads;  // an empty entry: the peer closed
    std::map<NET_HANDLE, std::vector<std::vector<u8>>> written;
    std::vector<NET_HANDLE> closed;
    NetPacket current{};
    u32 clock = 50000;
};
// The functions in kFakeIo capture nothing, so they reach the running test's FakeNet through this
// pointer. SetUp must set it before any of them is called.
FakeNet* fake = nullptr;

const EngineNetIo kFakeIo = {
    [](NET_HANDLE s) -> const NetPacket* {
        // Indexing the map makes an empty queue for a handle the test never filled, so such a
        // handle simply has nothing to read.
        auto& q = fake->datagrams[s];
        if (q.empty())
            return nullptr;
        // The packet is copied out before the pop destroys it. The returned pointer therefore
        // holds good only until the next datagram is read.
        fake->current = q.front();
        q.pop_front();
        return &fake->current;
    },
    [](NET_HANDLE s, u8* into, u32 size) -> i32 {
        auto& q = fake->reads[s];
        // No entry at all means nothing has arrived yet and gives -2; an empty entry means the
        // peer closed and gives 0. The empty entry stays queued, so later reads see the closed
        // stream too.
        if (q.empty())
            return -2;
        std::vector<u8>& next = q.front();
        if (next.empty())
            return 0;
        // One read takes from one entry only: ten queued bytes read four at a time come as 4, 4
        // and 2.
        const u32 n = std::min<u32>(size, static_cast<u32>(next.size()));
        std::memcpy(into, next.data(), n);
        next.erase(next.begin(), next.begin() + n);
        // A drained entry has to go, or the next read would take it for a closed peer.
        if (next.empty())
            q.pop_front();
        return static_cast<i32>(n);
    },
    [](NET_HANDLE s, const u8* bytes, u32 size) {
        fake->written[s].emplace_back(bytes, bytes + size);
        return true;
    },
    [](NET_HANDLE s) { fake->closed.push_back(s); },
    [] { return fake->clock; },
};

// The bytes must fit in NetPacket's data field, and the length is set to match them.
NetPacket packet(const std::vector<u8>& bytes, u32 address = 0x7F000001, u16 port = 40400)
{
    NetPacket p{};
    p.family = NET_FAMILY_IP;
    p.address = address;
    p.port = port;
    p.length = static_cast<u32>(bytes.size());
    std::memcpy(p.data, bytes.data(), bytes.size());
    return p;
}

class EngineNetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &net;
        // The fake functions go in before the reset, so that any socket call the reset makes
        // reaches the fake.
        engineNetIo = kFakeIo;
        ResetEngineNet();
        app.networkVersion = "1.13  ";
        platformHooks.appInfo = &app;
        applied.clear();
        NetActionHandler = [](u8 id, const u8*, u32 size, i32 from) { applied.push_back({id, size, from}); };
    }

    void TearDown() override
    {
        // The reset comes first because the fake functions are still installed and would go
        // through a null pointer once fake is cleared.
        ResetEngineNet();
        fake = nullptr;
    }

    // A playing client in server slot s, at an address of its own.
    void seat(i32 s, std::initializer_list<u8> players)
    {
        ServerClient& c = ServerClients[s];
        c.state = CLIENT_PLAYING;
        c.address = 0x7F000001;
        c.port = static_cast<u16>(40400 + s);
        c.lastActivityMs = net.clock;
        // 255 comes just before 0 when a byte wraps, and the server tests number their clients'
        // datagrams 0.
        c.lastSequence = 255;
        // Tests use this rule to queue stream bytes: client 2 reads from handle 102.
        c.stream = static_cast<NET_HANDLE>(100 + s);
        // Places not listed stay kNoPlayer. The list may hold four players at most.
        std::memset(c.players, kNoPlayer, 4);
        std::copy(players.begin(), players.end(), c.players);
    }

    struct Applied {
        u8 id;
        u32 size;
        i32 from;
        bool operator==(const Applied&) const = default;
    };
    // Static because NetActionHandler is a plain function pointer and its lambda captures nothing;
    // it outlives each test, so SetUp clears it.
    static inline std::vector<Applied> applied;

    // The types pair with the globals in braces one by one, so a global added to one list needs
    // its type in the other.
    testing_support::ScopedOverride<EngineNetIo, i32, PlatformHooks, u8[actLAST], void (*)(u8, const u8*, u32, i32), u8>
        keep{engineNetIo, QuitReason, platformHooks, NetActionSize, NetActionHandler, ServerTextSwitch};
    FakeNet net;
    AppInfo app{};
};

// The plain form of the sum, reduced after each byte, to compare with NetChecksum. The low byte of
// start seeds the first sum and the high byte the second: from 257 both begin at 1, and the bytes
// 1, 2, 3 give 2, 4, 7 and 3, 7, 14, which is 0x0E07.
u16 naiveChecksum(u16 start, const std::vector<u8>& bytes)
{
    u32 s1 = start & 0xFF, s2 = start >> 8;
    for (u8 b : bytes) {
        s1 = (s1 + b) % 251;
        s2 = (s2 + s1) % 251;
    }
    return static_cast<u16>(s2 << 8 | s1);
}

TEST(NetChecksum, SumsInBlocksLikeTheSumReducedAtEveryByte)
{
    EXPECT_EQ(NetChecksum(257, nullptr, 5), 1);
    const u8 one = 9;
    EXPECT_EQ(NetChecksum(257, &one, 0), 257);
    const u8 small[] = {1, 2, 3};
    EXPECT_EQ(NetChecksum(257, small, 3), 0x0E07);
    // With both sums starting at 250 and every byte 255, the second sum reaches 4,294,249,015
    // after 5802 bytes, which still fits 32 bits; one byte more overflows it. The sizes lie on
    // both sides of that point, and the byte values of 249 to 255 keep the sums near it.
    for (std::size_t n : {5801u, 5802u, 5803u, 20000u}) {
        std::vector<u8> bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<u8>(255 - i % 7);
        EXPECT_EQ(NetChecksum(257, bytes.data(), static_cast<u32>(n)), naiveChecksum(257, bytes)) << n;
    }
}

TEST_F(EngineNetTest, AClientWithoutItsSocketDisconnectsAtOnce)
{
    // Only the state is set and no datagram handle, and that mismatch alone must end the
    // connection.
    LocalClient.state = CLIENT_PLAYING;
    Client_Do();
    EXPECT_EQ(LocalClient.result, 7);
    EXPECT_EQ(LocalClient.state, CLIENT_NOT_CONNECTED);
    EXPECT_EQ(QuitReason, 8);
}

TEST_F(EngineNetTest, ClientCountsAndChecksItsDatagrams)
{
    LocalClient.datagram = 1;
    LocalClient.state = CLIENT_PLAYING;
    NetPlayerState mover{};
    mover.number = 3;
    mover.x = 0x1234;
    mover.flags = 2;
    mover.speedY = -5;
    u8 record[kServerRecordSize];
    WriteNetPlayerRecord(mover, record);
    std::vector<u8> state = {1, 7};
    state.insert(state.end(), record, record + sizeof record);
    std::vector<u8> lying = {3, 7};  // three records said, one there
    lying.insert(lying.end(), record, record + sizeof record);
    auto corrupt = MakeGamePacket(2, 1, state);
    corrupt[5] ^= 1;
    // All 32 bytes of the name field are filled, so the reader has to put the terminator in
    // itself; 31 letters are left.
    std::vector<u8> status(35, 'S');  // a name with no terminator in its field
    status[32] = 2;
    status[33] = 4;
    const std::vector<std::vector<u8>> sent = {
             {1, 2, 3},                        // short
             corrupt,                          // checksum wrong
             MakeGamePacket(2, 0, lying),      // count beyond the datagram
             MakeGamePacket(2, 4, state),      // three lost on the way
             MakeGamePacket(9, 2, {}),         // out of order
             MakeGamePacket(6, 5, status),
             MakeGamePacket(11, 1, {}),
    };
    u32 bytes = 0;
    for (const auto& d : sent) {
        net.datagrams[1].push_back(packet(d));
        bytes += static_cast<u32>(d.size()) + 28;
    }
    Client_ReadPackets();
    EXPECT_EQ(LocalClient.datagrams, 7u);
    // The short datagram and the one with the wrong sum are the bad ones, and their numbers are
    // ignored. The one with the lying count is not bad: its number 0 still counts, though its
    // records are refused.
    EXPECT_EQ(LocalClient.bad, 2u);
    // 0, 4 (three lost), 2 (back), 5 (two more lost), 1 (back).
    EXPECT_EQ(LocalClient.lost, 5u);
    EXPECT_EQ(LocalClient.outOfOrder, 2u);
    EXPECT_EQ(LocalClient.bytes, bytes) << "every datagram counts, with 28 bytes of headers";
    EXPECT_EQ(NetPlayers[3].x, 0x1234);
    EXPECT_EQ(NetPlayers[3].flags, 2);
    EXPECT_EQ(NetPlayers[3].speedY, -5);
    EXPECT_EQ(ServerList[0].used, 1);
    EXPECT_EQ(std::string(ServerList[0].name), std::string(31, 'S'));
    EXPECT_EQ(ServerList[0].port, kServerPorts[0]);
    EXPECT_EQ(LocalClient.result, 4);

    // A game state outside play is not taken.
    LocalClient.state = CLIENT_CONNECTED;
    mover.x = 0x10;
    WriteNetPlayerRecord(mover, record);
    std::vector<u8> later = {1, 8};
    later.insert(later.end(), record, record + sizeof record);
    net.datagrams[1].push_back(packet(MakeGamePacket(2, 6, later)));
    net.datagrams[1].push_back(packet(MakeGamePacket(11, 2, {})));
    Client_ReadPackets();
    // The record was well formed and carried 0x10, so the old value shows that the state alone
    // kept it out.
    EXPECT_EQ(NetPlayers[3].x, 0x1234);
    EXPECT_EQ(LocalClient.result, 3);

    // Ten silent seconds end the connection.
    net.clock += kNetTimeoutMs + 1;
    // The datagrams above were read with the clock standing still, so the silence is now one
    // millisecond over the limit.
    Client_ReadPackets();
    EXPECT_EQ(LocalClient.result, 9);
    EXPECT_EQ(QuitReason, 8);
}

TEST_F(EngineNetTest, ClientStreamTakesWholeMessagesAndRefusesAZeroLength)
{
    LocalClient.datagram = 1;
    LocalClient.stream = 2;
    // A message starts with its whole length, that byte included: 3, 1, 2 is complete, while 8,
    // 13, 1 still lacks five bytes and must stay buffered.
    net.reads[2].push_back({3, 1, 2, 8, 13, 1});  // one message and the start of another
    Client_Do();
    EXPECT_EQ(LocalClient.streamBuffer.fill, 3u);
    EXPECT_EQ(LocalClient.streamBuffer.bytes[0], 8);
    net.reads[2].push_back({0xFF, 1, 2, 3, 4, 0, 9});  // the rest, then a length of 0
    Client_Do();
    EXPECT_EQ(LocalClient.result, 7);
    // A length of 0 would never move the reader on, so the stream is given up instead.
    EXPECT_EQ(LocalClient.stream, 0u);
}

TEST_F(EngineNetTest, ServerAnswersJoinRequests)
{
    u8 version[4];
    NetVersion(version);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(version), 4), "13  ");
    // Nine bytes, as the first one says: the type 15, the four version bytes, the number of
    // players asked for and two zeros.
    auto request = [&](u8 players) {
        std::vector<u8> r = {9, 15, version[0], version[1], version[2], version[3], players, 0, 0};
        return r;
    };
    auto otherVersion = request(1);
    otherVersion[2] = '9';
    auto wrongType = request(1);
    wrongType[1] = 14;
    // The seated counts pick the refusal. With 14 clients one slot is still free, so asking for
    // four players is what fails; with 15 no slot is left even for one.
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        i32 seated;
        u8 refusal;  // 0: accepted
    } cases[] = {
        {"short", {9, 15, 1}, 0, 4},
        {"wrong type", wrongType, 0, 4},
        {"no players asked", request(0), 0, 4},
        {"other version", otherVersion, 0, 2},
        {"too many positions asked", request(4), 14, 3},
        {"no free slot", request(1), 15, 1},
        {"accepted", request(2), 3, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty server, as the clients seated for the one before would
        // change its outcome.
        ResetEngineNet();
        net.written.clear();
        // Slots count from 1 and players from 0, so three seated clients hold players 0 to 2 and
        // the accepted one gets slot 4 with players 3 and 4.
        for (i32 s = 1; s <= c.seated; ++s)
            seat(s, {static_cast<u8>(s - 1)});
        PendingConnections[0] = PendingConnection{50, 40999, 0x7F000002, net.clock, {}, 0};
        net.reads[50] = {c.bytes};
        Server_Do();
        if (c.refusal) {
            ASSERT_EQ(net.written[50].size(), 1u) << c.what;
            // The reply ends with the server's own version, whatever the request held.
            EXPECT_EQ(net.written[50][0], (std::vector<u8>{8, 13, c.refusal, 0xFF, version[0], version[1], version[2], version[3]}))
                << c.what;
        } else {
            EXPECT_TRUE(net.written[50].empty()) << "only refusals go out";
            const ServerClient& seated = ServerClients[c.seated + 1];
            EXPECT_EQ(seated.state, CLIENT_PLAYING);
            EXPECT_EQ(seated.stream, 50u);
            EXPECT_EQ(seated.players[0], 3);
            EXPECT_EQ(seated.players[1], 4);
            EXPECT_EQ(seated.players[2], kNoPlayer);
        }
        // Accepted or refused, the connection no longer waits; an accepted one now belongs to the
        // client's slot.
        EXPECT_EQ(PendingConnections[0].stream, 0u) << c.what;
    }
}

TEST_F(EngineNetTest, ServerTakesDatagramsOnlyFromItsClients)
{
    seat(1, {0});
    seat(2, {1});
    ServerDatagram = 7;
    NetPlayerState moved{};
    moved.x = 77;
    u8 record[kServerRecordSize];
    WriteNetPlayerRecord(moved, record);
    std::vector<u8> players = {1, 0};
    // A client's record is the first kClientRecordSize bytes of a server's, so one written record
    // serves both.
    players.insert(players.end(), record, record + kClientRecordSize);
    std::vector<u8> text(80, 'x');
    text[3] = 7;
    ServerTextSwitch = 1;
    net.datagrams[7].push_back(packet(MakeGamePacket(1, 0, players), 0x7F000001, 40401));
    net.datagrams[7].push_back(packet(MakeGamePacket(1, 0, {1, 0, 9}), 0x7F000001, 40402));  // record cut short
    moved.x = 99;
    WriteNetPlayerRecord(moved, record);
    std::vector<u8> spoof = {1, 0};
    spoof.insert(spoof.end(), record, record + kClientRecordSize);
    net.datagrams[7].push_back(packet(MakeGamePacket(1, 0, spoof), 0x7F000003, 40401));  // nobody's address
    // Unlike a position, this text is taken from a sender that holds no slot, here with
    // ServerTextSwitch on.
    net.datagrams[7].push_back(packet(MakeGamePacket(10, 3, text), 0x7F000003, 1));
    // The clock moves after seating, so a matching activity time proves that the read refreshed
    // it.
    net.clock += 500;
    Server_ReadPackets();
    // The value 99 came from client 1's port but another address; a client is known by both.
    EXPECT_EQ(NetPlayers[0].x, 77);
    EXPECT_EQ(ServerClients[1].lastActivityMs, net.clock);
    // Of 80 bytes, 63 are kept, and the control character among them becomes a question mark.
    EXPECT_EQ(std::string(ServerText[3]), std::string(3, 'x') + "?" + std::string(59, 'x'));
    // The cut record was of no use, yet its datagram shows that client 2 is still there.
    EXPECT_EQ(ServerClients[2].lastActivityMs, net.clock);

    // A client silent for ten seconds is dropped and its slot freed.
    net.clock = ServerClients[1].lastActivityMs + kNetTimeoutMs + 1;
    // Client 2 is refreshed by hand, which leaves client 1 as the only one over the limit.
    ServerClients[2].lastActivityMs = net.clock;
    Server_Do();
    EXPECT_EQ(ServerClients[1].state, 0);
    EXPECT_EQ(ServerClients[1].players[0], kNoPlayer);
    EXPECT_EQ(ServerClients[2].state, CLIENT_PLAYING);
}

TEST_F(EngineNetTest, AStreamThatFailsOrStallsDropsItsClient)
{
    seat(1, {0});
    seat(2, {1});
    seat(3, {2});
    // Handles 101 to 103 are the streams that seat gave to clients 1 to 3.
    net.reads[101].push_back({});             // closed
    net.reads[102].push_back({2, 5, 0, 1});  // a message, then a length of 0
    net.reads[103].push_back({4, 1, 2});     // part of a message: it waits
    Server_GetStream();
    EXPECT_EQ(ServerClients[1].state, 0);
    EXPECT_EQ(ServerClients[2].state, 0);
    EXPECT_EQ(ServerClients[3].state, CLIENT_PLAYING);
    EXPECT_EQ(ServerClients[3].streamBuffer.fill, 3u);
}

// The action sizes are never filled in, so a walk stops at once rather than
// looping on an action of no size; with sizes known, only the ids the side
// accepts are applied and an action larger than what is left ends the walk.
TEST_F(EngineNetTest, ActionWalksStopAtUnknownOrOversizedActions)
{
    // With the sizes set below, the walk takes bytes 0 to 2, steps over the collision at 3 and 4,
    // takes 5 to 7, and stops at 8, where an action of five bytes has only two left.
    const std::vector<u8> payload = {actPLAYERHIT, 1, 2, actCOLLISION, 9, actOBJECTKILL, 3, 4, actPLAYERKILL, 1};
    NetApplyClientActions(4, payload.data(), static_cast<u32>(payload.size()));
    EXPECT_TRUE(applied.empty());
    NetActionSize[actPLAYERHIT] = 3;
    NetActionSize[actCOLLISION] = 2;
    NetActionSize[actOBJECTKILL] = 3;
    NetActionSize[actPLAYERKILL] = 5;
    NetApplyClientActions(4, payload.data(), static_cast<u32>(payload.size()));
    EXPECT_EQ(applied, (std::vector<Applied>{{actPLAYERHIT, 3, 4}, {actOBJECTKILL, 3, 4}}));
    applied.clear();
    NetApplyServerActions(payload.data(), static_cast<u32>(payload.size()));
    // Actions from the server are applied with sender 0, those of a client with its slot.
    EXPECT_EQ(applied, (std::vector<Applied>{{actPLAYERHIT, 3, 0}, {actOBJECTKILL, 3, 0}}));
}

TEST_F(EngineNetTest, TheActionBufferStartsAgainWhenFull)
{
    std::vector<u8> action(100, actOBJECTPICKUP);
    NetQueueAction(action.data(), 100);
    NetQueueAction(action.data(), 100);
    // Four bytes of header and two actions of 100. A third would need 304, so the buffer starts
    // again with the header and that action alone, 104.
    EXPECT_EQ(ClientActionFill, 204u);
    EXPECT_EQ(ClientActions[2], 8);
    NetQueueAction(action.data(), 100);
    EXPECT_EQ(ClientActionFill, 104u) << "what it held is lost";
    seat(1, {0});
    seat(2, {1});
    // The last argument is the slot the action came from, which is left out.
    NetBroadcastAction(action.data(), 10, 1);
    EXPECT_EQ(ServerClients[1].actionFill, 0u) << "not to the slot it came from";
    EXPECT_EQ(ServerClients[2].actionFill, 14u);
    EXPECT_EQ(ServerClients[2].actions[2], 7);
}

TEST_F(EngineNetTest, UploadsStayInTheProgramsFolders)
{
    testing_support::TempDir program, user;
    // Both variables point into temporary folders, so the test does not depend on files of the
    // machine it runs on.
    testing_support::ScopedEnv home("MIRTHWICK_HOME", program.path().string());
    testing_support::ScopedEnv data("XDG_DATA_HOME", user.path().string());
    // 1200 bytes make nine chunks of 124 and one of 84. The first call sends seven of these ten,
    // so the second has three left and closes the file.
    testing_support::writeFile(program / "upload.bin", std::string(1200, 'u'));
    seat(1, {0});
    seat(2, {1});
    std::snprintf(ServerClients[1].upload.name, 64, "%s", "../../../../etc/passwd");
    std::snprintf(ServerClients[2].upload.name, 64, "%s", "upload.bin");
    Server_Upload(1);
    EXPECT_EQ(ServerClients[1].state, 0) << "a name outside the folders is never opened";
    Server_Upload(2);
    ASSERT_TRUE(ServerClients[2].upload.file);
    EXPECT_EQ(ServerClients[2].assembledMessages, 8u) << "the announcement and seven chunks of 124 bytes";
    Server_Upload(2);
    EXPECT_EQ(ServerClients[2].assembledMessages, 11u) << "the last three chunks";
    EXPECT_FALSE(ServerClients[2].upload.file);
    EXPECT_EQ(ServerClients[2].state, CLIENT_PLAYING);
}

}  // namespace
