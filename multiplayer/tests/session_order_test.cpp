// What a copy does with the session's messages in the order they came,
// however long after they came it reads them. A copy's game reads nothing
// until the test has it read, one message at a time, so that the session
// layer has moved on (a host gone, the next one named) before the game
// reads what was said before: no race decides the order.
#include "engine/little_endian.h"
#include "multiplayer/qmplay_messages.h"
#include "multiplayer/tests/session_testing.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using session_testing::discoveryPort;
using session_testing::SessionTest;

constexpr u32 kAppMessage = 0xFFFFFFFFu;

// The copy's next waiting message, as the session gives it.
struct Received {
    DPID from = 0, to = 0;
    std::vector<u8> data;
    bool ok = false;
};

Received receive(QMPlay& s)
{
    Received m;
    const u8* data = nullptr;
    u32 size = 0;
    HRESULT r = DPERR_BUFFERTOOSMALL;
    while (r == DPERR_BUFFERTOOSMALL)
        r = s.Receive(&m.from, &m.to, DPRECEIVE_ALL, &data, &size);
    EXPECT_EQ(r, DP_OK);
    m.ok = r == DP_OK;
    if (m.ok)
        m.data.assign(data, data + size);
    return m;
}

// Hands a message on as ReceiveMessages does; the system message's type,
// or kAppMessage for a player's.
u32 handle(QMPlay& s, const Received& m)
{
    const u32 size = static_cast<u32>(m.data.size());
    if (m.from != DPID_SYSMSG) {
        s.HandleAppMessage(m.data.data(), size, m.from, m.to);
        return kAppMessage;
    }
    s.HandleSystemMessage(m.data.data(), size, m.from, m.to);
    return loadU32(m.data.data());
}

// Reads the copy's next waiting message and hands it on.
u32 readNext(QMPlay& s)
{
    const Received m = receive(s);
    return m.ok ? handle(s, m) : 0;
}

u32 waiting(QMPlay& s)
{
    u32 n = 0;
    s.GetMessageCount(s.m_localId, &n);
    return n;
}

class SessionOrderTest : public SessionTest {
protected:
    // The host seats a player, to everyone.
    void seat(host::testing::TestPeer& boss, DPID id, i32 slot)
    {
        const auto m = EncodeMessage(SlotAssignment{boss.id, id, slot, 1});
        ASSERT_EQ(boss.session->send(boss.id, DPID_ALLPLAYERS, DPSEND_GUARANTEED, m.data(), static_cast<u32>(m.size())),
                  DP_OK);
    }

    static void leaveSession(host::testing::TestPeer& p)
    {
        p.session->destroyPlayer(p.id);
        p.session->close();
    }
};

// The host seats Bea and Cy and leaves. Bea reads his seats only after the
// session layer has named her the host: they are his words all the same,
// and she takes over with Cy in the seat the old host gave him.
TEST_F(SessionOrderTest, SeatsFromTheOldHostReadAfterHeLeftStillCount)
{
    host::testing::TestPeer boss(discoveryPort);
    ASSERT_EQ(boss.host(kApplicationGuid, "Boss"), DP_OK);
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    ASSERT_TRUE(boss.waitForSystem(DPSYS_CREATEPLAYERORGROUP, cy.m_localId));
    seat(boss, boss.id, 0);
    seat(boss, bea.m_localId, 1);
    seat(boss, cy.m_localId, 2);
    // Cy's word that Cy joined, and the three seats, wait for Bea's game.
    ASSERT_TRUE(host::testing::eventually([&] { return waiting(bea) == 4; }));
    ASSERT_TRUE(host::testing::eventually([&] {
        cy.ReceiveMessages();
        return cy.m_localSlot == 2 && cy.m_slots[1].inUse;
    }));

    leaveSession(boss);
    ASSERT_TRUE(host::testing::eventually([&] {
        return bea.SessionHostId() == bea.m_localId && cy.SessionHostId() == bea.m_localId && waiting(bea) == 6;
    }));
    std::vector<u32> read;
    while (waiting(bea) > 0)
        read.push_back(readNext(bea));
    EXPECT_EQ(read, (std::vector<u32>{DPSYS_CREATEPLAYERORGROUP, kAppMessage, kAppMessage, kAppMessage,
                                      DPSYS_DESTROYPLAYERORGROUP, DPSYS_HOST}));
    EXPECT_TRUE(bea.m_host);
    EXPECT_EQ(bea.m_localSlot, 1);
    EXPECT_EQ(bea.m_slots[2].id, cy.m_localId);
    EXPECT_FALSE(bea.m_slots[0].inUse);
    ASSERT_TRUE(pumpUntil([&] { return cy.m_hostId == bea.m_localId && !cy.m_slots[0].inUse; }));
    EXPECT_EQ(cy.m_localSlot, 2) << "the new host moved Cy from the seat the old host gave him";
    EXPECT_EQ(cy.m_slots[1].id, bea.m_localId);
}

// Dot leaves just after the host, before Bea's game has read either
// departure. When Bea takes over she already finds Dot gone from the
// session: her table drops his seat at once, before his own departure is
// read.
TEST_F(SessionOrderTest, ANewHostDropsTheSeatOfAPlayerTheSessionNoLongerHas)
{
    host::testing::TestPeer boss(discoveryPort);
    ASSERT_EQ(boss.host(kApplicationGuid, "Boss"), DP_OK);
    QMPlay& bea = join("Bea");
    host::testing::TestPeer dot(discoveryPort);
    ASSERT_EQ(dot.join(kApplicationGuid, "Dot"), DP_OK);
    ASSERT_TRUE(boss.waitForSystem(DPSYS_CREATEPLAYERORGROUP, dot.id));
    seat(boss, boss.id, 0);
    seat(boss, bea.m_localId, 1);
    seat(boss, dot.id, 2);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && bea.m_slots[0].inUse && bea.m_slots[2].inUse; }));

    leaveSession(boss);
    ASSERT_TRUE(host::testing::eventually([&] { return bea.SessionHostId() == bea.m_localId; }));
    leaveSession(dot);
    ASSERT_TRUE(host::testing::eventually([&] { return bea.SessionPlayers() == std::vector<DPID>{bea.m_localId}; }));
    u32 type = 0;
    while (type != DPSYS_HOST && waiting(bea) > 0)
        type = readNext(bea);
    ASSERT_EQ(type, DPSYS_HOST);
    EXPECT_TRUE(bea.m_host);
    EXPECT_FALSE(bea.m_slots[2].inUse) << "the new host still seats Dot, whom the session no longer has";
    EXPECT_FALSE(bea.m_slots[0].inUse);
    EXPECT_EQ(bea.m_localSlot, 1);
    ASSERT_EQ(waiting(bea), 1u) << "Dot's departure is still to be read";
    EXPECT_EQ(readNext(bea), DPSYS_DESTROYPLAYERORGROUP);
    EXPECT_FALSE(bea.m_slots[2].inUse);
}


// The old host's word of his own seat, and then his colour table, come to
// Bea only after the session layer has him gone: his seat is never taken on
// her copy, and the table gives it his colour. When she takes over, the seat
// he held has none, so that the next player seated there does not take it.
TEST_F(SessionOrderTest, ANewHostLeavesTheOldHostsSeatWithoutAColourWhenHisSeatIsReadAfterHeLeft)
{
    host::testing::TestPeer boss(discoveryPort);
    ASSERT_EQ(boss.host(kApplicationGuid, "Boss"), DP_OK);
    QMPlay& bea = join("Bea");
    seat(boss, boss.id, 0);
    seat(boss, bea.m_localId, 1);
    const auto table = EncodeMessage(ColourTable{{1, 0, 0, 0, 0}, {1, -1, -1, -1}});
    ASSERT_EQ(boss.session->send(boss.id, DPID_ALLPLAYERS, DPSEND_GUARANTEED, table.data(), static_cast<u32>(table.size())),
              DP_OK);
    ASSERT_TRUE(host::testing::eventually([&] { return waiting(bea) == 3; }));
    leaveSession(boss);
    ASSERT_TRUE(host::testing::eventually([&] { return bea.SessionHostId() == bea.m_localId && waiting(bea) == 5; }));

    std::vector<u32> read;
    while (waiting(bea) > 0)
        read.push_back(readNext(bea));
    EXPECT_EQ(read, (std::vector<u32>{kAppMessage, kAppMessage, kAppMessage, DPSYS_DESTROYPLAYERORGROUP, DPSYS_HOST}));
    EXPECT_TRUE(bea.m_host);
    EXPECT_EQ(bea.m_localSlot, 1);
    EXPECT_FALSE(bea.m_slots[0].inUse);
    EXPECT_EQ(bea.m_slots[0].colour, -1) << "the old host's seat keeps his colour";
}

// The old host's colour table comes to Bea after his departure, as a copy
// may read it when the session layer reports a departure before the last
// words on the link: his seat is vacated first, then the table gives it a
// colour. When she takes over, his seat has none.
TEST_F(SessionOrderTest, ANewHostLeavesTheOldHostsSeatWithoutAColourReadAfterHeLeft)
{
    host::testing::TestPeer boss(discoveryPort);
    ASSERT_EQ(boss.host(kApplicationGuid, "Boss"), DP_OK);
    QMPlay& bea = join("Bea");
    seat(boss, boss.id, 0);
    seat(boss, bea.m_localId, 1);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && bea.m_slots[0].inUse; }));
    const auto table = EncodeMessage(ColourTable{{1, 0, 0, 0, 0}, {1, -1, -1, -1}});
    ASSERT_EQ(boss.session->send(boss.id, DPID_ALLPLAYERS, DPSEND_GUARANTEED, table.data(), static_cast<u32>(table.size())),
              DP_OK);
    leaveSession(boss);

    // The table is held back until the departure has been read; the rest
    // is read in the order it came, up to Bea's news that she hosts.
    std::optional<Received> held;
    u32 type = 0;
    while (type != DPSYS_HOST) {
        ASSERT_TRUE(host::testing::eventually([&] { return waiting(bea) > 0; })) << "the read stopped at " << type;
        const Received m = receive(bea);
        ASSERT_TRUE(m.ok);
        if (m.from == boss.id && !held &&
            MessageType(m.data.data(), static_cast<u32>(m.data.size())) == QMSG_COLOUR_TABLE) {
            held = m;
            continue;
        }
        const u32 read = handle(bea, m);
        if (read == kAppMessage)
            continue;
        type = read;
        if (type == DPSYS_HOST)
            ASSERT_FALSE(held) << "the host's news came before his departure";
        if (type == DPSYS_DESTROYPLAYERORGROUP && held) {
            handle(bea, *held);
            held.reset();
        }
    }
    EXPECT_TRUE(bea.m_host);
    EXPECT_FALSE(bea.m_slots[0].inUse);
    EXPECT_EQ(bea.m_slots[0].colour, -1);
}

}  // namespace
