/*
 * Runs the session calls one at a time: filing found sessions into a list, limiting players,
 * handing over names and messages, and opening a session from a launcher's environment or the
 * command line. The list test calls its callback directly on an array, while the others drive
 * QMPlay objects that share one process. What one session does reaches another by message, so such
 * results are awaited with pumpUntil before they are checked. Launch variables and the lobby hook
 * belong to the whole process and are set through scoped objects.
 */
#include "engine/little_endian.h"
#include "multiplayer/tests/session_testing.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"

#include <algorithm>

namespace {

using session_testing::discoveryPort;
using session_testing::SessionTest;
using session_testing::told;

// Byte 15 is the same in each id, so two ids differ only in byte 0, and that byte alone decides
// their order in the list.
host::NetGuid guid(u8 first)
{
    host::NetGuid g{};
    g[0] = first;
    g[15] = 1;
    return g;
}

host::NetSessionInfo found(u8 first, const std::string& name = "s")
{
    host::NetSessionInfo info;
    info.instance = guid(first);
    info.name = name;
    return info;
}

// Reads n entries whether or not they were filled; in a zeroed list an unused entry shows up as 0.
std::vector<u8> firstBytes(const SessionListEntry* list, u32 n)
{
    std::vector<u8> out;
    for (u32 i = 0; i < n; ++i)
        out.push_back(list[i].instance[0]);
    return out;
}

// The list stays in descending order of instance ids with no session twice;
// when it is full a greater id pushes out the last one, a smaller is left out.
TEST(MplayEnumSessions, FilesFoundSessionsInDescendingOrder)
{
    // The callback is given the capacity but no count of entries in use, so the list has to start
    // zeroed.
    SessionListEntry list[10] = {};
    // Eleven calls with ten different ids, 90 coming twice. They fill the list exactly: if the
    // second 90 were filed as well, 10 would fall off the end.
    for (u8 g : {50, 90, 10, 90, 70, 30, 20, 80, 60, 40, 100}) {
        const host::NetSessionInfo info = found(g);
        // By DirectPlay's convention a true return asks for the enumeration to go on.
        EXPECT_TRUE(Mplay::EnumSessionsCallback(&info, 0, list, 10));
    }
    EXPECT_EQ(firstBytes(list, 10), (std::vector<u8>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
    const host::NetSessionInfo small = found(5);
    Mplay::EnumSessionsCallback(&small, 0, list, 10);
    EXPECT_EQ(list[9].instance[0], 10) << "smaller than all ten: not listed";
    // 95 belongs between 100 and 90, so it lands at index 1, the rest move down one place and 10
    // drops out.
    const host::NetSessionInfo big = found(95, std::string(70, 'x'));
    Mplay::EnumSessionsCallback(&big, 0, list, 10);
    EXPECT_EQ(firstBytes(list, 10), (std::vector<u8>{100, 95, 90, 80, 70, 60, 50, 40, 30, 20}));
    EXPECT_EQ(std::string(list[1].name), std::string(63, 'x')) << "a name is cut to 63 characters";
    // A timeout call carries no session, hence the null. In DirectPlay a true return here would
    // ask for another round of waiting.
    EXPECT_FALSE(Mplay::EnumSessionsCallback(nullptr, DPESC_TIMEDOUT, list, 10)) << "the last call stops";
}

TEST_F(SessionTest, HostingSetsThePlayerLimit)
{
    // Pairs of the limit asked for and the limit kept. 7 is brought down to 6; -1 also gives 6, as
    // it would when compared unsigned, where it is the largest value; 0 is kept as it is.
    const std::pair<i32, u32> cases[] = {{4, 4}, {6, 6}, {7, 6}, {-1, 6}, {0, 0}};
    for (auto [asked, limit] : cases) {
        // Each round needs a new object, because the first call must find it without a session
        // layer.
        QMPlay& s = add();
        ASSERT_EQ(s.HostSession("x", "Ada", &s.m_localId, asked), DPERR_UNINITIALIZED) << "no session layer yet";
        s.CreateDirectPlay();
        // InitConnection writes to the address it is given, turning "?" into an empty string, so
        // this must be a writable array and not a literal.
        char address[2] = {'?', 0};
        ASSERT_EQ(s.InitConnection(host::NetProvider::TcpIp, address), DP_OK);
        EXPECT_STREQ(address, "");
        ASSERT_EQ(s.HostSession("x", "Ada", &s.m_localId, asked), DP_OK);
        EXPECT_EQ(s.m_maxPlayers, limit) << asked;
        EXPECT_TRUE(s.m_host && s.m_inSession);
        EXPECT_TRUE(s.m_tcpIpAvailable);
        EXPECT_FALSE(s.m_ipxAvailable);
        leave(s);
    }
}

TEST_F(SessionTest, NamesAreGivenOnlyWhereTheyFit)
{
    // 19 characters and the terminator fill a 20-byte buffer exactly; Bea's 20 characters would
    // need 21.
    QMPlay& ada = host(std::string(19, 'a').c_str());
    QMPlay& bea = join(std::string(20, 'b').c_str());
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].inUse; }));
    char name[20] = "previous";
    u32 size = sizeof name;
    EXPECT_EQ(bea.GetPlayerName(ada.m_localId, name, &size), DP_OK);
    EXPECT_EQ(std::string(name), std::string(19, 'a'));
    // The old text is put back so that the failing call can be seen to leave the buffer alone.
    std::strcpy(name, "previous");
    EXPECT_EQ(ada.GetPlayerName(bea.m_localId, name, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_STREQ(name, "previous");
    // The slot takes the name cut to fit, never a name it had before.
    EXPECT_EQ(std::string(ada.m_slots[1].name), std::string(19, 'b'));
    // Bea's own copy of her seat is checked apart from the host's, since it is filled in its own
    // time and must be cut the same way.
    ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[1].name[0] != 0; }));
    EXPECT_EQ(std::string(bea.m_slots[1].name), std::string(19, 'b'));
}

TEST_F(SessionTest, TheFirstReceiveMakesRoomAndTheNextHandsTheMessageOver)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    u32 count = 0;
    // Counting takes nothing from the queue, so the message is still there for the first Receive
    // below.
    ASSERT_TRUE(host::testing::eventually([&] { return ada.GetMessageCount(ada.m_localId, &count) == DP_OK && count > 0; }));
    // DPID_SYSMSG is 0, so the ids start at 1: if Receive left the sender unset, the check below
    // would fail.
    DPID from = 1, to = 1;
    const u8* data = nullptr;
    u32 size = 0;
    // The buffer starts too small. This call enlarges it to the size of the waiting message and
    // leaves the message queued, so a caller has to call again to get it.
    EXPECT_EQ(ada.Receive(&from, &to, DPRECEIVE_ALL, &data, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(ada.m_receiveBufferSize, host::kSystemPlayerMessageSize);
    ASSERT_EQ(ada.Receive(&from, &to, DPRECEIVE_ALL, &data, &size), DP_OK);
    EXPECT_EQ(from, DPID_SYSMSG);
    EXPECT_EQ(size, host::kSystemPlayerMessageSize);
    EXPECT_EQ(loadU32(data + 4), bea.m_localId);
}

TEST_F(SessionTest, WithoutALauncherThereIsNoLobby)
{
    testing_support::ScopedEnv noLobby("MIRTHWICK_LOBBY", nullptr);
    std::vector<std::vector<u8>> sent;
    // A static pointer can be used in the lambda without a capture, which lets the lambda convert
    // to a plain function pointer. It points at a local, so the hook must not outlive this test.
    static std::vector<std::vector<u8>>* sink = nullptr;
    sink = &sent;
    // Made before the assignment below so that it saves the earlier hook and puts that back at the
    // end of the test.
    const testing_support::ScopedOverride keep(SendLobbyMessage);
    SendLobbyMessage = [](const u8* m, u32 n) { sink->emplace_back(m, m + n); };
    QMPlay& s = add();
    DPID id = 0;
    char name[64] = "unchanged";
    EXPECT_EQ(s.ConnectFromLobby(&id, name, sizeof name), DPERR_NOTLOBBIED);
    EXPECT_EQ(s.m_lobbyLaunched, 0u);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_FALSE(s.m_inSession);
    s.SetLobbyProperty(2);
    EXPECT_TRUE(sent.empty());

    // A launcher that asks for a session to host: the game hosts it, and tells
    // the launcher when it leaves.
    testing_support::ScopedEnv lobby("MIRTHWICK_LOBBY", "host");
    testing_support::ScopedEnv session("MIRTHWICK_SESSION", "evening");
    testing_support::ScopedEnv player("MIRTHWICK_PLAYER", "Ada");
    ASSERT_EQ(s.ConnectFromLobby(&id, name, sizeof name), DP_OK);
    EXPECT_STREQ(name, "Ada");
    EXPECT_TRUE(s.m_lobbyLaunched && s.m_host && s.m_inSession);
    {
        // Hides the outer "host" value until the closing brace, while MIRTHWICK_SESSION stays
        // "evening" for the guest.
        testing_support::ScopedEnv join("MIRTHWICK_LOBBY", "join");
        QMPlay& guest = add();
        DPID guestId = 0;
        char guestName[64] = "Bea";
        // With no player name from the launcher, the name the caller passed in has to survive.
        testing_support::ScopedEnv noName("MIRTHWICK_PLAYER", nullptr);
        ASSERT_EQ(guest.ConnectFromLobby(&guestId, guestName, sizeof guestName), DP_OK);
        EXPECT_FALSE(guest.m_host);
        EXPECT_STREQ(guestName, "Bea");
        EXPECT_EQ(guest.SessionHostId(), id);
    }
    s.SetLobbyProperty(2);
    // Exactly one message: the call made before there was a lobby sent nothing, and neither did
    // hosting or the guest's joining.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), kLobbyPropertyMessageSize);
    EXPECT_EQ(loadU32(sent[0].data()), 5u);
    // The tag starts at byte 24, the length of the value stands at 40 and the value itself at 44:
    // here 4 bytes holding the 2 passed to SetLobbyProperty.
    EXPECT_TRUE(std::equal(kLobbyPropertyTag.begin(), kLobbyPropertyTag.end(), sent[0].begin() + 24));
    EXPECT_EQ(loadU32(sent[0].data() + 40), 4u);
    EXPECT_EQ(loadU32(sent[0].data() + 44), 2u);
}

// "-lobby -host" hosts "testsession" for four; "-lobby" alone joins the first
// session it finds; without "-lobby" nothing opens.
TEST_F(SessionTest, StartActsOnTheCommandLine)
{
    // Cleared so that a launcher variable set where the tests run cannot decide the outcome in
    // place of the command line.
    testing_support::ScopedEnv noLobby("MIRTHWICK_LOBBY", nullptr);
    setCommandLine("mirthwick -nointro");
    QMPlay& alone = add();
    alone.Start();
    EXPECT_FALSE(alone.m_inSession);
    EXPECT_FALSE(alone.m_directPlay);
    EXPECT_EQ(told.introCleared, 0);

    setCommandLine("mirthwick -lobby -host");
    QMPlay& ada = add();
    ada.Start();
    ASSERT_TRUE(ada.m_inSession && ada.m_host);
    EXPECT_EQ(ada.m_maxPlayers, 4u);
    EXPECT_EQ(ada.m_localSlot, 0);
    EXPECT_EQ(ada.m_slots[0].id, ada.m_localId);
    EXPECT_EQ(told.introCleared, 1);

    // The upper-case option shows that options match whatever their case.
    setCommandLine("mirthwick -LOBBY");
    QMPlay& bea = add();
    bea.Start();
    ASSERT_TRUE(bea.m_inSession);
    EXPECT_FALSE(bea.m_host);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1; }));
    std::string sessionName;
    host::NetSessionInfo info;
    // A separate peer asks over the network, so the name and limit checked are those the session
    // announces, not fields read back from Ada.
    host::testing::TestPeer asker(discoveryPort);
    ASSERT_TRUE(asker.find(kApplicationGuid, &info));
    EXPECT_EQ(info.name, "testsession");
    EXPECT_EQ(info.maxPlayers, 4u);
}

// A fifth player joins a full room of four seats: it gets none, and its
// colour requests and status do nothing.
TEST_F(SessionTest, AFifthPlayerGetsNoSeat)
{
    QMPlay& ada = connected("Ada");
    // The session admits six while the table has four seats; with a limit of four, Eve could not
    // join at all. Hosting directly means the host's own seat must be filled in by hand below.
    ASSERT_EQ(ada.HostSession("testsession", "Ada", &ada.m_localId, 6), DP_OK);
    ada.m_localSlot = 0;
    ada.m_hostId = ada.m_localId;
    ada.m_slots[0] = QMPlaySlot{ada.m_localId, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, "Ada", 0};
    std::vector<QMPlay*> guests;
    for (const char* name : {"Bea", "Cy", "Dot", "Eve"})
        guests.push_back(&join(name));
    ASSERT_TRUE(pumpUntil([&] { return guests[2]->m_localSlot == 3 && ada.m_slots[3].inUse; }));
    // The condition is never true, so this only lets time pass, in which a wrongly given seat
    // could still arrive.
    pumpUntil([] { return false; }, 300);
    QMPlay& eve = *guests[3];
    EXPECT_EQ(eve.m_localSlot, -1);
    // Eve's slot is -1. Used as an index it would reach in front of m_slots, so both calls must
    // stop before using it.
    eve.RequestColour(1);
    eve.SendPosition();
    pumpUntil([] { return false; }, 200);
    // Nobody else asks for colour 1, so finding it in a seat could only come from Eve's request.
    for (const QMPlaySlot& s : ada.m_slots)
        EXPECT_NE(s.colour, 1);
}

}  // namespace
