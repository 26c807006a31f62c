// Players who leave, crash, stop or come late, and the seats and ready
// presses every copy keeps around them: nobody is left waiting in the lobby
// for a player who is gone, no board waits for a player who is not in its
// level, a new host knows every seated player and who is ready, and a copy
// that the others dropped says so and plays on alone.
#include "gameplay/level_session.h"
#include "host/tests/child_process.h"
#include "multiplayer/qmplay_messages.h"
#include "multiplayer/tests/session_testing.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using host::testing::ChildProcess;
using session_testing::discoveryPort;
using session_testing::keepAliveMs;
using session_testing::SessionTest;
using session_testing::told;

bool chatHas(const std::string& text)
{
    return std::any_of(told.chat.begin(), told.chat.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

NetLevelList* levels(std::initializer_list<const char*> names)
{
    auto* list = new NetLevelList{};
    for (const char* name : names)
        std::snprintf(list->names[list->count++], kNetLevelNameSize, "%s", name);
    return list;
}

int seatsInUse(const QMPlay& s)
{
    return static_cast<int>(std::count_if(s.m_slots, s.m_slots + 4, [](const QMPlaySlot& slot) { return slot.inUse; }));
}

bool listed(const QMPlay& s, DPID id)
{
    const std::vector<DPID> players = s.SessionPlayers();
    return std::find(players.begin(), players.end(), id) != players.end();
}

// How often the chat showed that line from that player.
size_t heard(const std::string& name, const std::string& text)
{
    const std::string line = "<" + name + "> " + text + "\n";
    return static_cast<size_t>(std::count_if(told.chat.begin(), told.chat.end(),
                                             [&](const std::string& l) { return l.find(line) == 0; }));
}

// A chat line that is sure to arrive, for a test's cue: it goes only through
// the links from this copy to each other player, so that its arrival says
// they are up.
void say(QMPlay& self, const char* text)
{
    ChatMessage chat{};
    std::snprintf(chat.text, sizeof chat.text, "%s", text);
    const auto m = EncodeMessage(chat);
    self.m_directPlay->send(self.m_localId, DPID_ALLPLAYERS, DPSEND_GUARANTEED, m.data(), static_cast<u32>(m.size()));
}

// The other copies in a child process pump their messages until they are
// killed or stopped.
[[noreturn]] void pumpForEver(QMPlay& self)
{
    for (;;) {
        self.ReceiveMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class SessionDeparturesTest : public SessionTest {
protected:
    // Joins once the session holds that many players, so that the copies of
    // a test join in the order it means, whatever process each runs in.
    QMPlay& joinAfter(const char* name, std::uint32_t players)
    {
        QMPlay& s = connected(name);
        host::NetGuid instance{};
        host::testing::eventually([&] {
            s.m_directPlay->enumSessions(kApplicationGuid, 0, DPENUMSESSIONS_ASYNC, [&](const host::NetSessionInfo& i) {
                if (i.players >= players)
                    instance = i.instance;
                return false;
            });
            return instance != host::NetGuid{};
        });
        EXPECT_EQ(s.JoinSession(instance, name, &s.m_localId), DP_OK);
        return s;
    }

    // The host's choice of levels, as its lobby's play button sets it.
    static void chooseLevels(QMPlay& host, std::initializer_list<const char*> names)
    {
        host.SetLevelList(levels(names));
        host.m_levelIndex = -1;
    }
};

// Ada and Bea have pressed play; Cy has not when his game is closed or
// killed. Everyone seated who is left is ready: the match starts.
class LobbyDepartureTest : public SessionDeparturesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LobbyDepartureTest, TheMatchStartsOnceEveryoneLeftIsReady)
{
    const bool killed = GetParam();
    std::unique_ptr<ChildProcess> killedCy;
    if (killed) {
        killedCy = std::make_unique<ChildProcess>([&] { pumpForEver(joinAfter("Cy", 2)); });
        ASSERT_TRUE(killedCy->started());
    }
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    QMPlay* cy = killed ? nullptr : &join("Cy");
    ASSERT_TRUE(pumpUntil([&] { return seatsInUse(ada) == 3 && seatsInUse(bea) == 3; }));

    chooseLevels(ada, {"ndomesa"});
    bea.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].ready == 1; }));
    ada.SetReady(1);
    EXPECT_EQ(told.guiDone, 0) << "Cy is not ready";

    if (killed)
        killedCy->kill();
    else
        leave(*cy);
    ASSERT_TRUE(pumpUntil([&] { return told.guiDone == 1 && told.starts.size() == 1; }));
    EXPECT_STREQ(CurrentLevelName, "ndomesa");
    EXPECT_EQ(told.starts[0], "ndomesa");
    EXPECT_EQ(seatsInUse(ada), 2);
}

INSTANTIATE_TEST_SUITE_P(ClosedOrKilled, LobbyDepartureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Killed" : "Closed"; });

// The host dies after Bea and Cy pressed play. Every copy kept the presses
// it heard: Bea takes over knowing that Cy is ready, presses play as the
// host with her choice of levels, and the match starts at once.
TEST_F(SessionDeparturesTest, ANewHostKnowsWhoIsReadyAndStartsOnItsOwnPress)
{
    ChildProcess ada([&] { pumpForEver(host("Ada")); });
    ASSERT_TRUE(ada.started());
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    ASSERT_TRUE(pumpUntil([&] { return seatsInUse(bea) == 3 && seatsInUse(cy) == 3; }));
    bea.SetReady(1);
    cy.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[2].ready == 1 && cy.m_slots[1].ready == 1; }));

    ada.kill();
    ASSERT_TRUE(pumpUntil([&] { return bea.m_host && !bea.m_slots[0].inUse && !cy.m_slots[0].inUse; }));
    EXPECT_EQ(bea.m_slots[1].ready, 0) << "her press was a client's, without a choice of levels";
    EXPECT_EQ(bea.m_slots[2].ready, 1);
    EXPECT_EQ(told.guiDone, 0);

    chooseLevels(bea, {"nshipa"});
    bea.SetReady(1);
    EXPECT_EQ(told.guiDone, 1);
    EXPECT_STREQ(CurrentLevelName, "nshipa");
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 1; }));
    EXPECT_EQ(told.starts[0], "nshipa");
}

// Cy joins while Ada and Bea play a level: he takes part from the next level
// on. Until then he sits it out on their copies, and no board waits for him.
TEST_F(SessionDeparturesTest, APlayerSeatedDuringALevelSitsItOut)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return seatsInUse(bea) == 2; }));
    chooseLevels(ada, {"ndininga", "nkitcha"});
    bea.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].ready == 1; }));
    ada.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 1; }));

    QMPlay& cy = join("Cy");
    ASSERT_TRUE(pumpUntil([&] { return cy.m_localSlot == 2 && ada.m_slots[2].inUse && bea.m_slots[2].inUse; }));
    for (const QMPlay* s : {&ada, &bea}) {
        const QMPlaySlot& late = s->m_slots[2];
        EXPECT_EQ(late.sitsOut, 1);
        EXPECT_EQ(late.finished, 1u) << "a board waits for nobody who is not in its level";
        EXPECT_FALSE(TakesPart(late));
        EXPECT_TRUE(TakesPart(s->m_slots[0]) && TakesPart(s->m_slots[1]));
    }

    // The host's Continue: the next level starts for all three.
    ada.StartNextLevel();
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 3; }));
    EXPECT_EQ(told.starts[1], "nkitcha");
    EXPECT_EQ(told.starts[2], "nkitcha");
    for (const QMPlay* s : {&ada, &bea, &cy})
        for (const QMPlaySlot& slot : s->m_slots)
            EXPECT_EQ(slot.sitsOut, 0);
}

// Dot's game dies, and the host's a moment later, before the host's own
// keep-alive has dropped Dot. Bea finds both gone and takes over; every copy
// drops Dot as well as the old host, and holds the same two seats.
TEST_F(SessionDeparturesTest, APlayerLostJustBeforeTheHostLeavesEveryCopy)
{
    keepAliveMs = 60000;
    ChildProcess ada([&] { pumpForEver(host("Ada")); });
    ChildProcess dot([&] {
        QMPlay& self = joinAfter("Dot", 3);
        say(self, "linked");
        pumpForEver(self);
    });
    ASSERT_TRUE(ada.started() && dot.started());
    keepAliveMs = 1500;
    QMPlay& bea = join("Bea");
    keepAliveMs = 3000;
    QMPlay& cy = joinAfter("Cy", 2);
    ASSERT_TRUE(pumpUntil([&] { return seatsInUse(bea) == 4 && seatsInUse(cy) == 4 && heard("Dot", "linked") == 2; }));
    const DPID dotId = bea.m_slots[3].id;

    dot.kill();
    ASSERT_TRUE(pumpUntil([&] { return !listed(bea, dotId); }));
    ada.kill();
    ASSERT_TRUE(pumpUntil([&] {
        return bea.m_host && cy.m_hostId == bea.m_localId && seatsInUse(bea) == 2 && seatsInUse(cy) == 2;
    })) << "Bea holds " << seatsInUse(bea) << " seats, Cy " << seatsInUse(cy);
    for (const QMPlay* s : {&bea, &cy}) {
        EXPECT_EQ(s->m_slots[1].id, bea.m_localId);
        EXPECT_EQ(s->m_slots[2].id, cy.m_localId);
        EXPECT_FALSE(s->m_slots[3].inUse);
    }
}

// The host's seat message for Cy reached only Cy before the host left (lost
// with him, or never sent to Bea). Bea takes over and seats Cy where the
// host would have put him, the first free seat; Cy, seated elsewhere by the
// old host, moves there. Both hold one picture, and Cy's ready counts.
class MissingSeatTest : public SessionDeparturesTest, public ::testing::WithParamInterface<i32> {};

TEST_P(MissingSeatTest, TheNewHostSeatsAPlayerItNeverHeardSeated)
{
    const i32 oldSeat = GetParam();
    host::testing::TestPeer boss(discoveryPort);
    ASSERT_EQ(boss.host(kApplicationGuid, "Boss"), DP_OK);
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    ASSERT_TRUE(boss.waitForSystem(DPSYS_CREATEPLAYERORGROUP, cy.m_localId));
    auto seat = [&](DPID to, DPID id, i32 slot) {
        const auto m = EncodeMessage(SlotAssignment{boss.id, id, slot, 1});
        ASSERT_EQ(boss.session->send(boss.id, to, DPSEND_GUARANTEED, m.data(), static_cast<u32>(m.size())), DP_OK);
    };
    seat(DPID_ALLPLAYERS, boss.id, 0);
    seat(DPID_ALLPLAYERS, bea.m_localId, 1);
    seat(cy.m_localId, cy.m_localId, oldSeat);
    ASSERT_TRUE(pumpUntil([&] {
        return bea.m_localSlot == 1 && cy.m_localSlot == oldSeat && bea.m_slots[0].inUse && cy.m_slots[1].inUse;
    }));
    ASSERT_EQ(seatsInUse(bea), 2);

    boss.session->destroyPlayer(boss.id);
    boss.session->close();
    ASSERT_TRUE(pumpUntil([&] { return bea.m_host && cy.m_hostId == bea.m_localId && cy.m_localSlot == 2; }));
    EXPECT_EQ(bea.m_slots[2].id, cy.m_localId);
    for (const QMPlay* s : {&bea, &cy}) {
        EXPECT_EQ(seatsInUse(*s), 2);
        EXPECT_EQ(s->m_slots[1].id, bea.m_localId);
        EXPECT_EQ(s->m_slots[2].id, cy.m_localId);
    }
    EXPECT_STREQ(bea.m_slots[2].name, "Cy");

    chooseLevels(bea, {"ndomesa"});
    cy.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[2].ready == 1; }));
    bea.SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 1; }));
    EXPECT_EQ(told.starts[0], "ndomesa");
}

INSTANTIATE_TEST_SUITE_P(WhereTheOldHostSeatedHim, MissingSeatTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<i32>& info) { return "Seat" + std::to_string(info.param); });

// Cy's game is stopped for longer than the keep-alive, and the others drop
// him. When it runs again it says that it was dropped from the session and
// holds nobody's seat but its own, so that its board ranks it alone; the
// others play on as they were.
TEST_F(SessionDeparturesTest, ACopyStoppedPastTheKeepAliveKnowsItWasDropped)
{
    // A keep-alive long enough that a moment in which a busy machine keeps
    // one copy from answering is not taken for its end.
    keepAliveMs = 6000;
    ChildProcess cy([&] {
        QMPlay& self = joinAfter("Cy", 2);
        const bool seated = pumpUntil([&] { return self.m_localSlot == 2 && seatsInUse(self) == 3; });
        say(self, "seated");
        const bool alone = seated && pumpUntil([&] {
            return chatHas("You have been dropped from the session") && seatsInUse(self) == 1 &&
                   TakesPart(self.m_slots[2]);
        });
        ::_exit(alone && !chatHas("You have become the host") ? 0 : 1);
    });
    ASSERT_TRUE(cy.started());
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return heard("Cy", "seated") == 2 && ada.m_slots[2].inUse && bea.m_slots[2].inUse; }));

    cy.stop();
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return !ada.m_slots[2].inUse && !bea.m_slots[2].inUse; }));
    // Cy stays stopped past his own keep-alive too, so that he finds his
    // silence longer than it whenever the others noticed theirs.
    ASSERT_TRUE(pumpUntil([&] {
        return std::chrono::steady_clock::now() - stopped > std::chrono::milliseconds(keepAliveMs + 1000);
    }));
    cy.resume();
    EXPECT_EQ(cy.wait(host::testing::kPatienceMs), 0) << "Cy's copy did not find itself dropped and alone";
    EXPECT_TRUE(ada.m_host);
    EXPECT_EQ(bea.SessionHostId(), ada.m_localId);
    EXPECT_EQ(ada.SessionPlayers(), (std::vector<DPID>{ada.m_localId, bea.m_localId}));
    EXPECT_EQ(seatsInUse(ada), 2);
}

// Cy's game dies and he starts it again before the others have dropped his
// old self: the launcher's session takes him in, but every seat is taken,
// so he waits. When the keep-alive drops his old self he has his seat back,
// with the colour he had. (His old copy is killed only once the new one
// waits, so that on however busy a machine the keep-alive cannot drop it
// before the new one is in; the host cannot tell the two orders apart.)
TEST_F(SessionDeparturesTest, APlayerBackAfterACrashHasHisSeatOnceHisOldSelfIsDropped)
{
    ChildProcess oldCy([&] {
        QMPlay& self = joinAfter("Cy", 2);
        pumpUntil([&] { return self.m_localSlot == 2; });
        self.RequestColour(2);
        pumpForEver(self);
    });
    ASSERT_TRUE(oldCy.started());
    // The host drops the old copy soon; the others keep theirs.
    const std::uint32_t usual = keepAliveMs;
    keepAliveMs = 4000;
    QMPlay& ada = host("Ada", 6);
    keepAliveMs = usual;
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[2].colour == 2 && seatsInUse(bea) == 3; }));
    QMPlay& dot = joinAfter("Dot", 3);
    ASSERT_TRUE(pumpUntil([&] { return dot.m_localSlot == 3 && seatsInUse(dot) == 4 && seatsInUse(bea) == 4; }));
    const DPID oldId = ada.m_slots[2].id;

    QMPlay& cy = join("Cy");
    ASSERT_TRUE(pumpUntil([&] { return chatHas("Every seat is taken") && seatsInUse(cy) == 4; }));
    EXPECT_EQ(cy.m_localSlot, -1);
    EXPECT_TRUE(chatHas("\"Cy\" waits for a free seat."));
    EXPECT_TRUE(listed(ada, oldId));

    oldCy.kill();
    ASSERT_TRUE(pumpUntil([&] {
        return cy.m_localSlot == 2 && ada.m_slots[2].id == cy.m_localId && bea.m_slots[2].id == cy.m_localId &&
               dot.m_slots[2].id == cy.m_localId && bea.m_slots[2].colour == 2 && cy.m_slots[2].colour == 2;
    }));
    EXPECT_FALSE(listed(ada, oldId));
    EXPECT_EQ(ada.m_slots[2].colour, 2);
    for (const QMPlay* s : {&ada, &bea, &cy, &dot})
        EXPECT_EQ(seatsInUse(*s), 4);
}

// The host's own lobby redraws the seat of a player who leaves, as the
// others' lobbies do.
TEST_F(SessionDeparturesTest, TheHostsLobbyIsToldOfADepartedPlayersSeat)
{
    QMPlay& ada = host("Ada");
    host::testing::TestPeer eve(discoveryPort);
    ASSERT_EQ(eve.join(kApplicationGuid, "Eve"), DP_OK);
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].inUse; }));
    const int before = told.slotsChanged;
    eve.session->destroyPlayer(eve.id);
    eve.session->close();
    ASSERT_TRUE(pumpUntil([&] { return !ada.m_slots[1].inUse; }));
    EXPECT_GT(told.slotsChanged, before);
}

// A status that no real player can send is refused whole, or its film cans
// cut to what one can hold: a level's time is below 600000 hundredths, a
// match has five levels at most, and nobody has more film cans than the
// level's world.
TEST_F(SessionDeparturesTest, AStatusNoPlayerCanReachIsRefusedOrCut)
{
    struct KeepFilmCans {
        i32 saved = LevelFilmCanTotal;
        ~KeepFilmCans() { LevelFilmCanTotal = saved; }
    } keep;
    LevelFilmCanTotal = 6;
    QMPlay& ada = host("Ada");
    host::testing::TestPeer eve(discoveryPort);
    ASSERT_EQ(eve.join(kApplicationGuid, "Eve"), DP_OK);
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].inUse && ada.m_slots[1].id == eve.id; }));

    struct Values {
        u32 items, time, totalTime, totalItems;
    };
    const struct {
        const char* what;
        Values sent;
        std::optional<Values> shown;  // none: refused
    } cases[] = {
        {"a status within every limit", {5, 1000, 2000, 6}, Values{5, 1000, 2000, 6}},
        {"a time of the limit", {1, 600000, 2000, 6}, std::nullopt},
        {"a time of all bits", {0, 0xFFFFFFFFu, 0, 0}, std::nullopt},
        {"more total time than five levels hold", {6, 1000, 3000000, 6}, std::nullopt},
        {"more film cans than the level's world has", {7, 1100, 2000, 6}, Values{6, 1100, 2000, 6}},
        {"film cans of all bits", {0xFFFFFFFFu, 1200, 2000, 0xFFFFFFFFu}, Values{6, 1200, 2000, 30}},
        {"more film cans over the match than five levels hold", {6, 1300, 2000, 31}, Values{6, 1300, 2000, 30}},
        {"every value at its limit", {6, 599999, 2999999, 30}, Values{6, 599999, 2999999, 30}},
    };
    Values shown{};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto status =
            EncodeMessage(PlayerStatus{0, 0, 1, c.sent.items, c.sent.time, 0, 0, c.sent.totalTime, c.sent.totalItems});
        // A chat line behind it on the same guaranteed way marks its arrival.
        const std::string markText = "mark " + std::to_string(i);
        ChatMessage markMessage{};
        std::snprintf(markMessage.text, sizeof markMessage.text, "%s", markText.c_str());
        const auto mark = EncodeMessage(markMessage);
        for (const auto* m : {&status, &mark})
            ASSERT_EQ(eve.session->send(eve.id, ada.m_localId, DPSEND_GUARANTEED, m->data(), static_cast<u32>(m->size())),
                      DP_OK);
        ASSERT_TRUE(pumpUntil([&] { return heard("Eve", markText) == 1; }));
        if (c.shown)
            shown = *c.shown;
        const QMPlaySlot& eves = ada.m_slots[1];
        EXPECT_EQ(eves.items, shown.items);
        EXPECT_EQ(eves.time, shown.time);
        EXPECT_EQ(eves.totalTime, shown.totalTime);
        EXPECT_EQ(eves.totalItems, shown.totalItems);
    }
}

}  // namespace
