// Who may change what in a session: the host alone sets the colours and the
// level toggles, a player reports his own film cans, and when the host dies
// without a word the player who takes over is believed everywhere.
#include "host/tests/child_process.h"
#include "multiplayer/qmplay_messages.h"
#include "multiplayer/tests/session_testing.h"
#include "tests/support/scoped_env.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using session_testing::SessionTest;
using session_testing::told;

bool chatHas(const std::string& text)
{
    return std::any_of(told.chat.begin(), told.chat.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

using session_testing::keepAliveMs;

class SessionAuthorityTest : public SessionTest {
protected:
    // What a peer sends, as a copy that is not this game's own might send it.
    static void send(host::testing::TestPeer& from, DPID to, const std::vector<u8>& m)
    {
        ASSERT_EQ(from.session->send(from.id, to, DPSEND_GUARANTEED, m.data(), static_cast<u32>(m.size())), DP_OK);
    }
};

// The boards rank by the film cans each player has in the level, which the
// heads-up display keeps in the local slot; the count of every pickup of the
// visit, reset before the board, is not what the others see.
TEST_F(SessionAuthorityTest, TheStatusCarriesTheLevelsFilmCans)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && bea.m_slots[0].inUse; }));
    const struct {
        const char* when;
        i32 visitItems;
        u32 filmCans;
        u32 time;
    } steps[] = {{"during play", 7, 3, 2000}, {"on the board", 0, 3, 2100}, {"none yet", 2, 0, 50}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.when);
        LocalPlayer.m_visitItems = step.visitItems;
        bea.m_slots[1].items = step.filmCans;
        bea.m_slots[1].time = step.time;
        clockMs += 1000;
        bea.SendPosition();
        ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].time == step.time; }));
        EXPECT_EQ(ada.m_slots[1].items, step.filmCans);
    }
}

// A peer that is not the host sends a whole colour table and asks for a
// colour for another's seat: neither the host nor the others take it. The
// host's own tables still reach everyone, and a player's request for his own
// seat still counts.
TEST_F(SessionAuthorityTest, OnlyTheHostSetsTheColoursAndTheLevelToggles)
{
    QMPlay& ada = host("Ada");
    host::testing::TestPeer eve(session_testing::discoveryPort);
    ASSERT_EQ(eve.join(kApplicationGuid, "Eve"), DP_OK);
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 2 && bea.m_slots[1].inUse && ada.m_slots[2].inUse; }));
    ASSERT_TRUE(eve.waitForSystem(DPSYS_CREATEPLAYERORGROUP, bea.m_localId));

    send(eve, DPID_ALLPLAYERS, EncodeMessage(ColourTable{{1, 1, 1, 1, 1}, {3, 2, 1, 0}}));
    send(eve, ada.m_localId, EncodeMessage(ColourRequest{2, 1}));  // Bea's seat
    send(eve, ada.m_localId, EncodeMessage(ColourRequest{3, 0}));  // nobody's seat
    send(eve, DPID_ALLPLAYERS, EncodeMessage(ChatMessage{"end"}));
    ASSERT_TRUE(pumpUntil([&] {
        return std::count_if(told.chat.begin(), told.chat.end(),
                             [](const std::string& l) { return l.find("<Eve> end") == 0; }) == 2;
    }));
    for (const QMPlay* s : {&ada, &bea}) {
        for (const QMPlaySlot& slot : s->m_slots)
            EXPECT_EQ(slot.colour, -1);
        for (u8 toggle : s->m_levelToggles)
            EXPECT_EQ(toggle, 0);
    }

    // Eve's own seat, then the host's toggle, reach Bea from the host.
    send(eve, ada.m_localId, EncodeMessage(ColourRequest{1, 2}));
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].colour == 2; }));
    ada.m_levelToggles[3] = 1;
    ada.SendSlots();
    ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[1].colour == 2 && bea.m_levelToggles[3] == 1; }));
}

// A player leaves: the lobby shows his colour free, and the host gives it to
// the first who asks; the next player seated where he sat takes none of it.
TEST_F(SessionAuthorityTest, AVacatedSeatsColourIsFreeForTheOthers)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && cy.m_localSlot == 2 && cy.m_slots[1].inUse; }));
    bea.RequestColour(3);
    ASSERT_TRUE(pumpUntil([&] { return cy.m_slots[1].colour == 3; }));
    leave(bea);
    ASSERT_TRUE(pumpUntil([&] { return !ada.m_slots[1].inUse && !cy.m_slots[1].inUse; }));
    EXPECT_EQ(cy.m_slots[1].colour, -1) << "the lobby shows blue free";

    cy.RequestColour(3);
    ASSERT_TRUE(pumpUntil([&] { return cy.m_slots[2].colour == 3; }));
    EXPECT_EQ(ada.m_slots[2].colour, 3);
    ada.RequestColour(3);
    EXPECT_EQ(ada.m_slots[0].colour, -1) << "Cy holds it now";

    QMPlay& dot = join("Dot");
    ASSERT_TRUE(pumpUntil([&] { return dot.m_localSlot == 1 && dot.m_slots[2].colour == 3; }));
    for (const QMPlay* s : {&ada, &cy, &dot})
        EXPECT_EQ(s->m_slots[1].colour, -1);
}

// The host dies without a goodbye. The player who joined next finds it out
// first and takes over; a player whose own keep-alive would hold out much
// longer takes his word for it, since he no longer hears the dead host
// either: the dead host's seat and colour go, and the new host's seats and
// level starts count.
TEST_F(SessionAuthorityTest, AHostKilledWithoutAGoodbyeIsReplacedEverywhere)
{
    host::testing::ChildProcess ada([&] {
        QMPlay& self = host("Ada");
        self.RequestColour(1);
        for (;;) {
            self.ReceiveMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    ASSERT_TRUE(ada.started());
    keepAliveMs = 1500;
    QMPlay& bea = join("Bea");
    keepAliveMs = 60000;
    QMPlay& cy = join("Cy");
    // The host may seat Bea only once Cy has joined too: Cy's picture is
    // whole when it holds Ada's seat, not only her colour.
    ASSERT_TRUE(pumpUntil([&] {
        return bea.m_localSlot == 1 && cy.m_localSlot == 2 && cy.m_slots[1].inUse && cy.m_slots[0].inUse &&
               cy.m_slots[0].colour == 1;
    }));
    const DPID dead = cy.m_hostId;
    ASSERT_EQ(cy.m_slots[0].id, dead);

    ada.kill();
    ASSERT_TRUE(pumpUntil([&] { return bea.m_host && !bea.m_slots[0].inUse; }));
    ASSERT_TRUE(pumpUntil([&] { return !cy.m_slots[0].inUse; })) << "the dead host is still seated";
    EXPECT_EQ(cy.m_slots[0].colour, -1);
    EXPECT_EQ(cy.m_hostId, bea.m_localId);
    EXPECT_EQ(cy.SessionHostId(), bea.m_localId);
    EXPECT_EQ(cy.m_directPlay->playerCount(), 2u);
    EXPECT_TRUE(chatHas("\"Ada\" has left"));

    // Bea hosts: a newcomer is seated where Ada sat, and her level starts.
    keepAliveMs = 3000;
    QMPlay& dot = join("Dot");
    ASSERT_TRUE(pumpUntil([&] { return dot.m_localSlot == 0 && cy.m_slots[0].id == dot.m_localId; }));
    auto* list = new NetLevelList{};
    std::snprintf(list->names[0], kNetLevelNameSize, "ndomesa");
    list->count = 1;
    bea.SetLevelList(list);
    bea.m_levelIndex = -1;
    cy.SetReady(1);
    dot.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[2].ready && bea.m_slots[0].ready; }));
    bea.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 2; }));
    EXPECT_EQ(told.starts, (std::vector<std::string>{"ndomesa", "ndomesa"}));
}

// The name a launcher gives holds when the command line alone says to host
// or to join, as it does with the rest of the launch settings.
TEST_F(SessionAuthorityTest, TheLaunchersPlayerNameHoldsForHostAndJoin)
{
    testing_support::ScopedEnv noLobby("MIRTHWICK_LOBBY", nullptr);
    std::string name;
    {
        testing_support::ScopedEnv player("MIRTHWICK_PLAYER", "Ada");
        setCommandLine("mirthwick -lobby -host");
        QMPlay& ada = add();
        ada.Start();
        ASSERT_TRUE(ada.m_inSession && ada.m_host);
        EXPECT_STREQ(ada.m_slots[0].name, "Ada");
        char own[64] = {};
        u32 size = sizeof own;
        ASSERT_EQ(ada.GetPlayerName(ada.m_localId, own, &size), DP_OK);
        EXPECT_STREQ(own, "Ada");
    }
    testing_support::ScopedEnv player("MIRTHWICK_PLAYER", "Bea");
    setCommandLine("mirthwick -lobby");
    QMPlay& bea = add();
    bea.Start();
    ASSERT_TRUE(bea.m_inSession);
    ASSERT_TRUE(pumpUntil([&] { return sessions_[0]->m_slots[1].name[0] != '\0'; }));
    EXPECT_STREQ(sessions_[0]->m_slots[1].name, "Bea");
}

// Joins, leaves and the change of host each give one line of the log.
TEST_F(SessionAuthorityTest, WhoComesAndGoesIsLoggedOnce)
{
    static std::vector<std::string> logged;
    logged.clear();
    SessionDebugOutput = [](const char* text) { logged.emplace_back(text); };
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && ada.m_slots[1].inUse; }));
    leave(ada);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_host != 0; }));
    auto count = [](const std::string& text) {
        return std::count_if(logged.begin(), logged.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("\"Bea\" has joined"), 1);
    EXPECT_EQ(count("\"Ada\" has left"), 1);
    EXPECT_EQ(count("You have become the host"), 1);
    EXPECT_TRUE(chatHas("\"Ada\" has left"));
    EXPECT_TRUE(chatHas("You have become the host"));
}

}  // namespace
