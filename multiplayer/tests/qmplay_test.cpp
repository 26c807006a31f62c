/*
 * Plays whole matches between several sessions in one process, from seating and colours through
 * level starts, chat and status to a change of host, and checks the byte layout of the messages
 * that carry them. A player's request goes to the host, who updates the seat table and sends it
 * out; each test pumps the sessions until the copy it wants to check has caught up. The record in
 * told, the current level name, the local player and the clock are shared by the sessions, so
 * counts in told add up over them. Raw test peers stand in where a message must break the rules.
 */
#include "multiplayer/qmplay_messages.h"
#include "multiplayer/tests/session_testing.h"

#include <algorithm>

namespace {

using session_testing::discoveryPort;
using session_testing::SessionTest;
using session_testing::told;

// A session that has no seat yet has -1 as its local slot, so this also serves to wait for the
// host's assignment.
bool seatedAt(const QMPlay& s, i32 slot) { return s.m_localSlot == slot; }

// Builds the list that a host plays through. It is allocated here and handed on to SetLevelList;
// the tests never free it themselves.
NetLevelList* levels(std::initializer_list<const char*> names)
{
    // The braces zero the list, so count starts at 0 and serves as the index of the next free
    // name. Nothing checks it against the room in names; a name that is too long is cut and still
    // terminated.
    auto* list = new NetLevelList{};
    for (const char* name : names)
        std::snprintf(list->names[list->count++], kNetLevelNameSize, "%s", name);
    return list;
}

TEST_F(SessionTest, FourPlayersTakeSeatsChooseColoursAndPlayTheHostsLevels)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    QMPlay& dot = join("Dot");
    ASSERT_TRUE(pumpUntil([&] { return seatedAt(bea, 1) && seatedAt(cy, 2) && seatedAt(dot, 3); }));
    for (QMPlay* s : {&ada, &bea, &cy, &dot}) {
        // A player's own seat is filled at once, the others as the table
        // comes: wait for all four.
        ASSERT_TRUE(pumpUntil([&] {
            return std::all_of(s->m_slots, s->m_slots + 4, [](const auto& slot) { return slot.inUse && slot.name[0]; });
        }));
        EXPECT_STREQ(s->m_slots[0].name, "Ada");
        EXPECT_STREQ(s->m_slots[2].name, "Cy");
        EXPECT_EQ(s->m_slots[1].id, bea.m_localId);
        EXPECT_EQ(s->m_hostId, ada.m_localId);
    }
    EXPECT_FALSE(bea.m_host);

    // Bea asks for yellow and gets it; Cy asks for it after her and keeps none.
    bea.RequestColour(2);
    // Cy must see Bea's colour before asking for it, or the two requests could reach the host in
    // either order.
    ASSERT_TRUE(pumpUntil([&] { return cy.m_slots[1].colour == 2; }));
    cy.RequestColour(2);
    // A refusal changes no colour that could be waited for. Instead the test waits for four more
    // table notices, the number the four sessions give for one table sent to everyone, and then
    // looks at the seat.
    const int tables = told.slotsChanged;
    ASSERT_TRUE(pumpUntil([&] { return told.slotsChanged > tables + 3; }));
    for (QMPlay* s : {&ada, &bea, &cy, &dot})
        EXPECT_EQ(s->m_slots[2].colour, -1);
    ada.RequestColour(0);
    bea.RequestColour(3);  // she has a colour already: nothing happens
    ASSERT_TRUE(pumpUntil([&] { return dot.m_slots[0].colour == 0; }));
    EXPECT_EQ(ada.m_slots[1].colour, 2);

    // Everyone presses ready; the host's press, the last, starts the first level.
    ada.SetLevelList(levels({"ndininga", "nkitcha"}));
    // The index is that of the level last played, so -1 makes the next start take entry 0.
    ada.m_levelIndex = -1;
    for (QMPlay* s : {&bea, &cy, &dot})
        s->SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].ready && ada.m_slots[2].ready && ada.m_slots[3].ready; }));
    EXPECT_EQ(told.guiDone, 0);
    ada.SetReady(1);
    // The host starts inside SetReady itself, before any pumping; the guests learn of it by
    // message and are awaited below.
    EXPECT_EQ(told.guiDone, 1);
    EXPECT_STREQ(CurrentLevelName, "ndininga");
    EXPECT_EQ(NumLocalPlayers, 1);
    // Only the three guests add to starts. The host's own start shows in guiDone and
    // CurrentLevelName.
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() >= 3; }));
    EXPECT_EQ(told.starts, (std::vector<std::string>{"ndininga", "ndininga", "ndininga"}));
    // Those without a colour took the lowest free ones.
    ASSERT_TRUE(pumpUntil([&] { return dot.m_slots[2].colour == 1 && dot.m_slots[3].colour == 3; }));
    // The start clears the ready marks, so a mark from this level cannot start the next one.
    for (const QMPlaySlot& slot : ada.m_slots)
        EXPECT_EQ(slot.ready, 0);

    // Status: position and progress reach the others.
    LocalPlayer.m_x = 320 << 16;
    LocalPlayer.m_y = 96 << 16;
    cy.m_slots[2].time = 1234;
    cy.SendPosition();
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[2].x == (320 << 16) && dot.m_slots[2].time == 1234; }));
    EXPECT_EQ(dot.m_slots[2].y, 96 << 16);

    // The second level, then the end of the match.
    ada.StartNextLevel();
    EXPECT_STREQ(CurrentLevelName, "nkitcha");
    // The index is now past the last of the two names. The host then sends a start with an empty
    // name, which ends the match for everyone, and drops its list.
    ada.StartNextLevel();
    EXPECT_STREQ(CurrentLevelName, "");
    EXPECT_EQ(QuitReason, QUIT_GAME_OVER);
    EXPECT_FALSE(ada.m_levelList);
    // Three guests with three starts each: two levels and the empty name that ends the match.
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() >= 9; }));
    EXPECT_EQ(std::count(told.starts.begin(), told.starts.end(), ""), 3);
}

TEST_F(SessionTest, TheHostAloneStartsAtOnceAndChatReachesTheOthers)
{
    QMPlay& ada = host("Ada");
    ada.SetLevelList(levels({"nshipa"}));
    ada.m_levelIndex = -1;
    // No other seat is taken, so the host's own press completes the set of ready players.
    ada.SetReady(1);
    EXPECT_EQ(told.guiDone, 1);
    EXPECT_STREQ(CurrentLevelName, "nshipa");

    // Bea joins after the level has started, so a running game still seats newcomers.
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return seatedAt(bea, 1); }));
    bea.SendChat("hello\x01there");
    ASSERT_TRUE(pumpUntil([&] {
        return std::any_of(told.chat.begin(), told.chat.end(), [](const std::string& l) { return l.find("<Bea>") == 0; });
    }));
    const auto line = std::find_if(told.chat.begin(), told.chat.end(), [](const std::string& l) { return l.find("<Bea>") == 0; });
    // The control character 0x01 becomes a question mark and the rest of the line stays as typed.
    EXPECT_EQ(*line, "<Bea> hello?there\n ") << "a peer's text reaches the screen as printable text";
    EXPECT_TRUE(std::any_of(told.chat.begin(), told.chat.end(),
                            [](const std::string& l) { return l == "\"Bea\" has joined\r\n\n"; }));
}

// The host leaves: the player who came next takes over, clears the old
// host's seat for everyone and seats the players who come after.
TEST_F(SessionTest, TheSessionGoesOnUnderANewHost)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    // Settled first: each of the two knows the other's seat. A seat that Ada
    // sent just before leaving can be lost with her link; Bea then seats Cy
    // anew in the first free seat, the one Ada left.
    ASSERT_TRUE(pumpUntil([&] {
        return seatedAt(bea, 1) && seatedAt(cy, 2) && cy.m_slots[1].inUse && bea.m_slots[2].inUse &&
               bea.m_slots[2].id == cy.m_localId;
    }));
    // The old host's seat needs a colour, or the later check that it is cleared would prove
    // nothing.
    ada.RequestColour(1);
    ASSERT_TRUE(pumpUntil([&] { return cy.m_slots[0].colour == 1; }));
    // Kept before leaving, so that the old id can still be compared once Ada's session is closed.
    const DPID oldHost = ada.m_localId;
    leave(ada);

    ASSERT_TRUE(pumpUntil([&] { return bea.m_host && !cy.m_slots[0].inUse; }))
        << "Bea hosts: " << int(bea.m_host) << "; Cy's session names the host " << cy.SessionHostId() << " (Bea is "
        << bea.m_localId << "); Cy's seat 0 is " << (cy.m_slots[0].inUse ? "held by " : "free, last held by ")
        << cy.m_slots[0].id << " (Ada was " << oldHost << ", Cy is " << cy.m_localId << ")";
    EXPECT_EQ(bea.m_hostId, bea.m_localId);
    EXPECT_EQ(bea.m_slots[0].colour, -1);
    EXPECT_EQ(cy.m_slots[0].colour, -1);
    EXPECT_EQ(cy.m_hostId, bea.m_localId);
    EXPECT_FALSE(cy.m_host);
    // Bea was not the host when Ada left, yet her own copy of the seat must let go of the old id
    // too.
    EXPECT_NE(bea.m_slots[0].id, oldHost);
    EXPECT_TRUE(std::any_of(told.chat.begin(), told.chat.end(),
                            [](const std::string& l) { return l == "You have become the host\r\n\n"; }));

    // Seat 0 is the lowest free one, so Dot gets the place Ada had, while Bea goes on hosting from
    // seat 1.
    QMPlay& dot = join("Dot");
    // The seats reach the newcomer in messages of their own: wait for them.
    ASSERT_TRUE(pumpUntil([&] { return seatedAt(dot, 0) && cy.m_slots[0].inUse && dot.m_slots[1].inUse; }));
    EXPECT_EQ(cy.m_slots[0].id, dot.m_localId);
    EXPECT_STREQ(dot.m_slots[1].name, "Bea");
    bea.SetLevelList(levels({"ndomesa"}));
    bea.m_levelIndex = -1;
    for (QMPlay* s : {&cy, &dot})
        s->SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[2].ready && bea.m_slots[0].ready; }));
    bea.SetReady(1);
    // Cy and Dot are the two guests; Bea hosts now, so her own start is not counted here.
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 2; }));
    EXPECT_EQ(told.starts[0], "ndomesa");
}

TEST_F(SessionTest, StatusGoesOutAtMostEvery121Milliseconds)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[0].inUse && seatedAt(bea, 1); }));
    // Each step sets the clock, moves the player and tries to send. 100120 is 120 ms after the
    // first send and is held back; 100121 is 121 ms after it and goes out. The interval then runs
    // from that second send, so 100200, only 79 ms later, is held back.
    struct Step {
        u32 clock;
        i32 x;
        bool sent;
    } steps[] = {{100000, 10, true}, {100120, 20, false}, {100121, 30, true}, {100200, 40, false}};
    i32 expected = 0;
    for (const Step& step : steps) {
        clockMs = step.clock;
        LocalPlayer.m_x = step.x << 16;
        ada.SendPosition();
        if (step.sent)
            expected = step.x << 16;
        // After a step that must not send, the expected value is unchanged and this passes at
        // once. A wrongly sent 20 or 40 is caught by a later wait or by the check after the loop.
        ASSERT_TRUE(pumpUntil([&] { return bea.m_slots[0].x == expected; })) << step.clock;
    }
    // Nothing further arrives late.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(bea.m_slots[0].x, 30 << 16);
}

// Messages that a well-behaved copy never sends, each from the session's host
// (its own test player) or from another player: each is dropped and the
// client's picture of the match stays as it was.
TEST_F(SessionTest, MalformedMessagesAreDropped)
{
    // A raw peer hosts in place of a QMPlay, because it can send any bytes under the host's id.
    host::testing::TestPeer rogueHost(discoveryPort);
    ASSERT_EQ(rogueHost.host(kApplicationGuid, "Boss"), DP_OK);
    QMPlay& client = join("Bea");
    host::testing::TestPeer other(discoveryPort);
    ASSERT_EQ(other.join(kApplicationGuid, "Eve"), DP_OK);
    // The seats go out to all players at once, so the rogue host must know of Eve before it sends
    // them.
    ASSERT_TRUE(rogueHost.waitForSystem(DPSYS_CREATEPLAYERORGROUP, other.id));
    const DPID boss = rogueHost.id;
    // The host seats everyone.
    for (auto [id, slot] : {std::pair{boss, 0}, {client.m_localId, 1}, {other.id, 2}}) {
        const auto seat = EncodeMessage(SlotAssignment{boss, id, slot, 1});
        rogueHost.session->send(boss, DPID_ALLPLAYERS, DPSEND_GUARANTEED, seat.data(), static_cast<u32>(seat.size()));
    }
    ASSERT_TRUE(pumpUntil([&] { return seatedAt(client, 1) && client.m_slots[2].inUse; }));
    // A marker: a level start that got through would overwrite it.
    std::strcpy(CurrentLevelName, "kept");

    // Cuts a message or pads it with zeros to an exact length.
    auto bytes = [](std::vector<u8> m, std::size_t size) {
        m.resize(size);
        return m;
    };
    // Well formed in itself, but it speaks for slot 0, the host's, while the peer that sends it
    // sits in slot 2.
    const PlayerStatus status{5 << 16, 6 << 16, 0, 1, 2, 0, 0, 3, 4};
    // Each case breaks a rule of length, type, sender or range. The text in what names the case
    // when its send fails; the effects are checked once for the whole batch, so a change there
    // does not tell which case caused it.
    struct Case {
        const char* what;
        bool fromHost;
        std::vector<u8> message;
    } cases[] = {
        {"too short for a type", true, {1, 0}},
        {"unknown type", true, bytes(EncodeMessage(ReadyMessage{0, 1}), 12) /* retyped below */},
        {"slot assignment cut short", true, bytes(EncodeMessage(SlotAssignment{boss, 77, 3, 1}), 19)},
        {"seat from a player who is not the host", false, EncodeMessage(SlotAssignment{other.id, other.id, 0, 1})},
        {"seat naming another host", true, EncodeMessage(SlotAssignment{other.id, 77, 3, 1})},
        {"seat out of range", true, EncodeMessage(SlotAssignment{boss, 77, 4, 1})},
        {"seat with a bad in-use word", true, EncodeMessage(SlotAssignment{boss, client.m_localId, -1, 7})},
        {"colour out of range", true, EncodeMessage(ColourTable{{1, 0, 0, 0, 0}, {0, 9, -1, -1}})},
        {"colour below none", false, EncodeMessage(ColourTable{{0, 0, 0, 0, 0}, {-2, -1, -1, -1}})},
        {"level start from a player", false, EncodeMessage(StartLevel{"nkitcha"})},
        {"foreign level name", true, EncodeMessage(StartLevel{"../../save/hscore"})},
        {"level name unknown here", true, EncodeMessage(StartLevel{"mbridgea"})},
        {"status for another player's slot", false, EncodeMessage(status)},
        {"status for a slot out of range", true, EncodeMessage(PlayerStatus{1, 1, 9, 0, 0, 0, 0, 0, 0})},
        {"status cut short", true, bytes(EncodeMessage(status), 39)},
        {"ready for another player's slot", false, EncodeMessage(ReadyMessage{1, 1})},
        {"ready for a slot out of range", true, EncodeMessage(ReadyMessage{0xFFFFFFFFu, 1})},
    };
    // Case 1 keeps the correct 12 bytes of a ready message, so only its type can be the reason to
    // drop it. The index ties this line to the order of the table above.
    cases[1].message[0] = 7;
    QMPlaySlot before[4];
    // The seats are copied whole once seating has settled, so a change in any field shows, not
    // only in the one a case aims at.
    std::memcpy(before, client.m_slots, sizeof before);
    // The table with a bad colour also sets the first toggle. Comparing the toggles shows that
    // such a table is refused whole and not applied up to the bad field.
    const u8 togglesBefore[5] = {client.m_levelToggles[0], client.m_levelToggles[1], client.m_levelToggles[2],
                                 client.m_levelToggles[3], client.m_levelToggles[4]};
    for (const Case& c : cases) {
        host::testing::TestPeer& from = c.fromHost ? rogueHost : other;
        ASSERT_EQ(from.session->send(from.id, client.m_localId, DPSEND_GUARANTEED, c.message.data(),
                                     static_cast<u32>(c.message.size())),
                  DP_OK)
            << c.what;
    }
    // A chat line from each sender marks the end of what they sent.
    for (host::testing::TestPeer* from : {&rogueHost, &other}) {
        const auto end = EncodeMessage(ChatMessage{"end"});
        from->session->send(from->id, client.m_localId, DPSEND_GUARANTEED, end.data(), static_cast<u32>(end.size()));
    }
    // Guaranteed messages from one sender arrive in order, but nothing orders the two senders
    // against each other, so both end lines are awaited. Without this wait the checks below could
    // pass simply because nothing had arrived yet.
    ASSERT_TRUE(pumpUntil([&] { return std::count_if(told.chat.begin(), told.chat.end(), [](const std::string& l) {
                                           return l.find("> end") != std::string::npos;
                                       }) == 2; }));
    EXPECT_EQ(std::memcmp(before, client.m_slots, sizeof before), 0);
    EXPECT_EQ(std::memcmp(togglesBefore, client.m_levelToggles, 5), 0);
    EXPECT_TRUE(told.starts.empty());
    EXPECT_STREQ(CurrentLevelName, "kept");
    EXPECT_EQ(QuitReason, QUIT_PLAYING);
    EXPECT_EQ(client.m_localSlot, 1);
    EXPECT_TRUE(client.m_inSession);

    // The session goes on: the host's own word still counts.
    const auto start = EncodeMessage(StartLevel{"NKitchA"});
    rogueHost.session->send(boss, DPID_ALLPLAYERS, DPSEND_GUARANTEED, start.data(), static_cast<u32>(start.size()));
    ASSERT_TRUE(pumpUntil([&] { return !told.starts.empty(); }));
    EXPECT_EQ(told.starts[0], "nkitcha") << "the name given to the screen is the local level's own";
}

TEST(QMPlayMessages, FieldsSitWhereThePeersReadThem)
{
    // Each field has a value of its own, so two fields written in the wrong order would show.
    // After the 4-byte type come nine words: the slot, third of them, is at 4 + 2 * 4 = 12, and
    // the last at 4 + 8 * 4 = 36.
    const auto status = EncodeMessage(PlayerStatus{-1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(status.size(), 40u);
    EXPECT_EQ(status[0], QMSG_STATUS);
    EXPECT_EQ(status[4], 0xFF) << "x is little-endian at offset 4";
    EXPECT_EQ(status[7], 0xFF);
    EXPECT_EQ(status[12], 3) << "slot";
    EXPECT_EQ(status[36], 9) << "total items";
    // Five one-byte toggles fill bytes 4 to 8 and three bytes of padding follow, so the colours
    // start at 12. Four words from there end at 28. The -1 of the second colour shows as 0xFF at
    // 16.
    const auto table = EncodeMessage(ColourTable{{1, 0, 1, 0, 1}, {3, -1, 0, 2}});
    ASSERT_EQ(table.size(), 28u);
    EXPECT_EQ(table[4], 1);
    EXPECT_EQ(table[8], 1);
    EXPECT_EQ(table[12], 3);
    EXPECT_EQ(table[16], 0xFF);
    EXPECT_EQ(table[24], 2);
    const auto ready = EncodeMessage(ReadyMessage{2, 1});
    EXPECT_EQ(ready.size(), 12u);
    EXPECT_EQ(ready[8], 1);
    for (u32 type = 0; type < QMSG_TYPES; ++type) {
        std::vector<u8> m(kQMessageSize[type], 0);
        // Types are below 256 and little-endian, so setting the first byte of a zeroed message
        // sets the whole type.
        m[0] = static_cast<u8>(type);
        EXPECT_EQ(MessageType(m.data(), static_cast<u32>(m.size())), type);
        // One byte short must give no type at all. That has to differ from type 0, which is a
        // valid answer in the first round.
        EXPECT_FALSE(MessageType(m.data(), static_cast<u32>(m.size() - 1))) << type;
    }
    // A text that fills its field comes back terminated.
    ChatMessage full{};
    // The field is filled to its last byte, leaving no terminator. Decoding gives up the last
    // character for one, so 255 of the 256 remain; the level name below likewise keeps 31 of 32.
    std::memset(full.text, 'a', 256);
    const auto chat = EncodeMessage(full);
    EXPECT_EQ(std::strlen(DecodeChat(chat.data()).text), 255u);
    StartLevel longName{};
    std::memset(longName.levelName, 'n', 32);
    EXPECT_EQ(std::strlen(DecodeStartLevel(EncodeMessage(longName).data()).levelName), 31u);
}

TEST(QMPlayLevels, OnlyTheLocalNetworkLevelsAreKnown)
{
    EXPECT_STREQ(FindNetworkLevel("ndininga"), "ndininga");
    // The lookup ignores case but returns the table's own spelling, never the text that was passed
    // in.
    EXPECT_STREQ(FindNetworkLevel("NSHIPA"), "nshipa");
    // Apart from case the whole name has to match: an extension, a path, a trailing slash and a
    // name one letter short are each refused, so text from a peer cannot name some other file.
    for (const char* name : {"", "nshipa.lvl", "../nshipa", "nshipa/", "mbridgea", "nship"})
        EXPECT_EQ(FindNetworkLevel(name), nullptr) << name;
}

}  // namespace

namespace {

using session_testing::SessionTest;
using session_testing::told;

// A player who leaves frees his seat: the host keeps its colour for the next
// player, the others show it without one, and a player with no name is
// announced as "unknown".
TEST_F(SessionTest, APlayerWhoLeavesFreesHisSeatForTheNext)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    // Cy must already hold Bea's seat; otherwise the wait for it to be freed would be met before
    // she had even left.
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && cy.m_localSlot == 2 && cy.m_slots[1].inUse; }));
    bea.RequestColour(3);
    ASSERT_TRUE(pumpUntil([&] { return cy.m_slots[1].colour == 3; }));
    // Read before leaving, to show below that the next player gets the seat but not the id.
    const DPID gone = bea.m_localId;
    leave(bea);
    ASSERT_TRUE(pumpUntil([&] { return !ada.m_slots[1].inUse && !cy.m_slots[1].inUse; }));
    // The two copies differ on purpose: the host keeps 3 with the empty seat, while Cy, a guest,
    // sees -1 there.
    EXPECT_EQ(ada.m_slots[1].colour, 3);
    EXPECT_EQ(ada.m_slots[1].finished, 1u);
    EXPECT_EQ(cy.m_slots[1].colour, -1);
    EXPECT_TRUE(std::any_of(told.chat.begin(), told.chat.end(),
                            [](const std::string& l) { return l == "\"Bea\" has left\r\n\n"; }));

    QMPlay& nameless = join("");
    // Cy had seen the colour go to -1, so its return to 3 shows that the host passed the kept
    // colour on with the seat and sent it out again.
    ASSERT_TRUE(pumpUntil([&] { return nameless.m_localSlot == 1 && cy.m_slots[1].colour == 3; }));
    EXPECT_NE(nameless.m_localId, gone);
    EXPECT_TRUE(std::any_of(told.chat.begin(), told.chat.end(),
                            [](const std::string& l) { return l == "\"unknown\" has joined\r\n\n"; }));
}

}  // namespace
