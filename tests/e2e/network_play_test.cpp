// Four copies of the game play one network match on loopback, each with its
// own user folders, headless and in real time (the network does not wait
// for a script's clock). Alice hosts; Bob, Carol and Dave join, in that
// order. They take seats, choose colours, chat, Alice chooses two levels,
// everyone presses play, the first level starts everywhere, each copy sees
// the others' players move, and every board ranks the four with the film
// cans each of them picked up. Then Alice leaves: Bob becomes the host,
// continues from his board, and the second level starts for the three who
// stayed.
//
// Nothing waits for a set time where an event is there to wait for: each
// copy's script steps on lines of its own log, and the test starts and
// closes copies on what the logs of the others show. Only the runs through
// the level are timed, by the game's own clock. A script's clicks and its
// typing are never due together: a busy copy takes all that is due in one
// frame, and its lobby reads the keys of a frame before its mouse, so a
// Return meant for the chat entry would press the control that had the
// focus before the click on the entry. Each waits for the logged effect of
// the other.
#include "host/tests/free_port.h"
#include "tests/e2e/net_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

namespace {

using namespace net_e2e;
namespace fs = std::filesystem;

// How long the whole match may take, however busy the machine: four
// sanitizer copies on a machine whose every core other work keeps busy took
// over four minutes, where one alone takes half a minute.
constexpr auto kMatchLimit = std::chrono::minutes(10);

// The x positions at which the copy showed another player.
std::set<int> remoteXs(const std::string& log)
{
    std::set<int> xs;
    const std::string prefix = "RemotePlayer x=";
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
        xs.insert(std::atoi(log.c_str() + at + prefix.size()));
    return xs;
}

// Two frames differ in at least `pixels` pixels below the heads-up panel.
bool differ(const fs::path& a, const fs::path& b, int pixels)
{
    const e2e::Shot first(a), second(b);
    if (!first.valid() || !second.valid())
        return false;
    int different = 0;
    for (int y = 0; y < e2e::Shot::kHeight; ++y)
        for (int x = 0; x < e2e::Shot::kWidth; ++x)
            different += first.rgb(x, y) != second.rgb(x, y);
    return different >= pixels;
}

// The log lines the scripts and the test step on.
const std::string kLobbyShown = "GUI: showing CZoneChatScr";
const std::string kEntryFocused = "GUI: the chat entry has the focus";
const std::string kChatSent = "Send message please";
const std::string kFirstLevelChosen = "GUI: the level FirstClass is chosen";
const std::string kSecondLevelChosen = "GUI: the level Domes is chosen";
const std::string kPlayPressed = "GUI: play pressed\n";
const std::string kAliceSaidHello = "<Alice> hello from alice";
const std::string kLevelRuns = "***gameloop started***";
const std::string kBoardShown = "GUI: showing CNetScoreboardScr";
const std::string kBoardRanked = "campaigntime=";
const std::string kNewHost = "You have become the host";
const std::string kFirstLevel = "Loading Level ndininga.lvl";
const std::string kSecondLevel = "Loading Level ndomesa.lvl";
// Another player's status says he has reached the exit. (Positions are no
// mark to wait for: a busy copy sees the others only now and then, and
// their x may leap past any number it waits for.)
const std::string kOthersRanAWay = "finished=1";

std::string joined(const std::string& name) { return "\"" + name + "\" has joined"; }

TEST(NetworkPlay, FourCopiesPlayAMatchAndTheSessionOutlivesItsHost)
{
    const host::testing::ReservedUdpPort port;
    const std::map<std::string, std::string> net = {
        {"MIRTHWICK_NET_PORT", std::to_string(port)},
        {"MIRTHWICK_NET_BIND", "127.0.0.1"},
        {"MIRTHWICK_NET_BROADCAST", "127.255.255.255"},
        {"MIRTHWICK_SESSION", "e2e match"},
    };
    auto with = [&](std::map<std::string, std::string> extra) {
        extra.insert(net.begin(), net.end());
        return extra;
    };
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const auto joining = with({{"MIRTHWICK_LOBBY", "join"}, {"MIRTHWICK_ADDRESS", address}});

    // Lobby controls: the colour seats, the first two level rows, the chat
    // entry, play; on the board, Continue.
    constexpr int kRed[2] = {30, 80}, kGreen[2] = {30, 132}, kYellow[2] = {30, 186}, kBlue[2] = {35, 240};
    const std::string play = click(1000, 300, 400);
    Copy alice("Alice"), bob("Bob"), carol("Carol"), dave("Dave");
    // Alice waits for the last to join, takes red, chooses the levels, greets
    // everyone and presses play. The others take their colours and press
    // play once her greeting shows that the lobby holds all four. A chat line
    // is not guaranteed to arrive, so she greets twice: one line lost on a
    // busy machine then holds nobody in the lobby.
    const std::string greet = "0 text hello from alice\n100 keydown Return\n200 keyup Return\n";
    const std::vector<Step> aliceLobby = {
        {joined("Dave"), click(0, kRed[0], kRed[1]) + click(300, 40, 315) + click(600, 40, 340) + click(900, 400, 344)},
        {kEntryFocused, greet},
        {kChatSent, greet},
        {kChatSent, shot(500, alice, "lobby") + click(1000, 300, 400)}};
    auto lobby = [&](const int colour[2]) { return Step{kAliceSaidHello, click(0, colour[0], colour[1]) + play}; };
    // Everyone runs right from the level's start to its exit, where the
    // board shows; Bob first stands and watches the others run away.
    const Step toTheExit = {kLevelRuns, run(500)}, onTheBoard = {kBoardShown, stop(0)};
    std::vector<Step> aliceSteps = aliceLobby;
    aliceSteps.insert(aliceSteps.end(), {toTheExit, onTheBoard, {kBoardRanked, shot(500, alice, "board")}});
    alice.Script(aliceSteps);
    bob.Script({lobby(kGreen),
                {kLevelRuns, shot(300, bob, "standing")},
                {kOthersRanAWay, shot(500, bob, "watching") + run(1000)},
                onTheBoard,
                {kBoardRanked, shot(500, bob, "board")},
                {kNewHost, shot(1000, bob, "host") + click(1500, 520, 35)},
                {kSecondLevel, ""}});
    for (Copy* copy : {&carol, &dave})
        copy->Script({lobby(copy == &carol ? kYellow : kBlue), toTheExit, onTheBoard, {kSecondLevel, "1000 quit\n"}});

    const auto deadline = Clock::now() + kMatchLimit;
    const std::initializer_list<const Copy*> all = {&alice, &bob, &carol, &dave};
    // The copies join one after the other, Bob first, so that he is the
    // host's successor.
    alice.Start(with({{"MIRTHWICK_LOBBY", "host"}}));
    bool going = waitFor("Alice's lobby", [&] { return alice.Logged(kLobbyShown); }, deadline, all);
    for (Copy* copy : {&bob, &carol, &dave}) {
        if (!going)
            break;
        copy->Start(joining);
        going = waitFor(copy->Name() + " to join", [&] { return alice.Logged(joined(copy->Name())); }, deadline,
                        all);
    }
    // Alice's lobby steps begin as Dave joins; her copy is held for longer
    // than her clicks take, so that they come to her lobby in one frame, as
    // they do on a busy machine.
    if (going)
        alice.Hold(std::chrono::milliseconds(2500));
    // Her press counts only with the levels chosen.
    going = going && waitFor("Alice's choice of both levels and her press of play", [&] {
        return alice.Logged(kFirstLevelChosen) && alice.Logged(kSecondLevelChosen) && alice.Logged(kPlayPressed);
    }, deadline, all);
    // Alice leaves once every board has ranked the four and both pictures of
    // a board are taken (Bob's must show his board from before he became
    // the host), and Bob once the second level has started for the other two.
    going = going && waitFor("every board to rank the four", [&] {
        return fs::exists(alice.Shot("board")) && fs::exists(bob.Shot("board")) &&
               std::all_of(all.begin(), all.end(), [](const Copy* c) { return c->Logged(kBoardRanked); });
    }, deadline, all);
    if (going)
        alice.Close();
    going = going && waitFor("the second level", [&] {
        return bob.Logged(kSecondLevel) && carol.Logged(kSecondLevel) && dave.Logged(kSecondLevel);
    }, deadline, all);
    if (going)
        bob.Close();
    for (Copy* copy : {&alice, &bob, &carol, &dave})
        EXPECT_EQ(copy->Wait(going ? deadline : Clock::now()), 0) << copy->Name() << ":\n"
                                                                 << copy->Output() << "\nits log ends:"
                                                                 << copy->LogTail();

    const std::string a = alice.Log(), b = bob.Log(), c = carol.Log(), d = dave.Log();
    EXPECT_NE(a.find(joined("Bob")), std::string::npos) << a;
    EXPECT_NE(a.find(joined("Carol")), std::string::npos) << a;
    EXPECT_NE(a.find(joined("Dave")), std::string::npos) << a;
    for (const std::string* log : {&b, &c, &d})
        EXPECT_NE(log->find(kAliceSaidHello), std::string::npos) << *log << "\nAlice's log:\n" << a;
    // Everyone played the first level, saw the others move and reached a
    // board that ranked the four.
    for (const std::string* log : {&a, &b, &c, &d}) {
        EXPECT_NE(log->find(kFirstLevel), std::string::npos);
        EXPECT_GE(remoteXs(*log).size(), 3u) << "the others' players did not move";
        EXPECT_EQ(e2e::countOf(*log, kBoardRanked), 1u);
    }
    // Every board shows each player's film cans as his own board does: his
    // status carries the cans he holds in the level.
    const std::map<std::string, const std::string*> logs = {{"Alice", &a}, {"Bob", &b}, {"Carol", &c}, {"Dave", &d}};
    int collected = 0;
    for (const auto& [player, own] : logs) {
        const std::map<std::string, int> ownBoard = boardItems(*own);
        EXPECT_EQ(ownBoard.size(), 4u) << player << "'s board did not show the four";
        const auto mine = ownBoard.find(player);
        if (mine == ownBoard.end())
            continue;
        collected += mine->second;
        for (const auto& [viewer, log] : logs) {
            if (viewer != player) {
                EXPECT_EQ(boardItems(*log)[player], mine->second) << viewer << "'s board, " << player << "'s items";
            }
        }
    }
    EXPECT_GT(collected, 0) << "nobody picked up a film can on the way";
    EXPECT_TRUE(differ(bob.Shot("standing"), bob.Shot("watching"), 20)) << "Bob stood still and saw nothing move";
    EXPECT_TRUE(differ(alice.Shot("lobby"), alice.Shot("board"), 10000));
    // Alice left: Bob became the host, his board offered Continue, and the
    // match went on with the second level for Bob, Carol and Dave.
    EXPECT_NE(b.find(kNewHost), std::string::npos) << b;
    EXPECT_TRUE(differ(bob.Shot("board"), bob.Shot("host"), 50)) << "Bob's board did not offer Continue";
    EXPECT_NE(b.find(kSecondLevel), std::string::npos) << b;
    EXPECT_NE(c.find(kSecondLevel), std::string::npos) << c;
    EXPECT_NE(d.find(kSecondLevel), std::string::npos) << d;
    EXPECT_EQ(a.find(kSecondLevel), std::string::npos);
}

// The settings of a copy of a three-copy lobby on loopback: Alice hosts, Bob
// and Carol join. Each copy drops a silent peer after five seconds.
std::map<std::string, std::string> lobbySettings(std::uint16_t port, const std::string& role)
{
    std::map<std::string, std::string> settings = {
        {"MIRTHWICK_NET_PORT", std::to_string(port)},
        {"MIRTHWICK_NET_BIND", "127.0.0.1"},
        {"MIRTHWICK_NET_BROADCAST", "127.255.255.255"},
        {"MIRTHWICK_SESSION", "e2e lobby"},
        {"MIRTHWICK_NET_KEEPALIVE", "5000"},
        {"MIRTHWICK_LOBBY", role},
    };
    if (role == "join")
        settings["MIRTHWICK_ADDRESS"] = "127.0.0.1:" + std::to_string(port);
    return settings;
}

// Starts Alice's copy, then Bob's and Carol's one after the other as her log
// shows each arrival, on the test's own port; whether all three are in her
// lobby before the deadline.
bool startLobby(Copy& alice, Copy& bob, Copy& carol, std::uint16_t port, Clock::time_point deadline)
{
    const std::initializer_list<const Copy*> all = {&alice, &bob, &carol};
    alice.Start(lobbySettings(port, "host"));
    if (!waitFor("Alice's lobby", [&] { return alice.Logged(kLobbyShown); }, deadline, all))
        return false;
    for (Copy* copy : {&bob, &carol}) {
        copy->Start(lobbySettings(port, "join"));
        if (!waitFor(copy->Name() + " to join", [&] { return alice.Logged(joined(copy->Name())); }, deadline, all))
            return false;
    }
    return true;
}

// How long a three-copy lobby may take on a busy machine.
constexpr auto kLobbyLimit = std::chrono::minutes(5);
const std::string kTickFirstLevel = click(0, 40, 315);
// The host's press of play, once the level it chose shows in its log.
const Step kPlayOnceChosen = {kFirstLevelChosen, click(0, 300, 400)};
const std::string kSeated = "You have seat";

std::string readyLine(const std::string& name) { return name + " is ready."; }

// Alice chooses the first level and presses play, and so does Bob; Carol's
// game is then closed or killed before she presses it. The first level
// starts for Alice and Bob.
class NetworkLobbyDeparture : public ::testing::TestWithParam<bool> {};

TEST_P(NetworkLobbyDeparture, ADepartureAfterTheOthersPressedPlayStartsTheMatch)
{
    const bool killed = GetParam();
    Copy alice("Alice"), bob("Bob"), carol("Carol");
    const std::initializer_list<const Copy*> all = {&alice, &bob, &carol};
    alice.Script({{joined("Carol"), kTickFirstLevel}, kPlayOnceChosen, {kLevelRuns, "1000 quit\n"}});
    bob.Script({{joined("Carol"), click(1000, 300, 400)}, {kLevelRuns, "1000 quit\n"}});
    carol.Script({});
    const host::testing::ReservedUdpPort port;
    const auto deadline = Clock::now() + kLobbyLimit;
    bool going = startLobby(alice, bob, carol, port, deadline);
    going = going && waitFor("Alice's and Bob's presses", [&] {
        return alice.Logged(readyLine("Bob")) && bob.Logged(readyLine("Alice"));
    }, deadline, all);
    if (going) {
        EXPECT_FALSE(alice.Logged(kFirstLevel)) << "the level started before Carol left";
        if (killed)
            carol.Kill();
        else
            carol.Close();
    }
    for (Copy* copy : {&alice, &bob})
        EXPECT_EQ(copy->Wait(going ? deadline : Clock::now()), 0) << copy->Name() << ":\n"
                                                                 << copy->Output() << "\nits log ends:"
                                                                 << copy->LogTail();
    if (!killed) {
        EXPECT_EQ(carol.Wait(going ? deadline : Clock::now()), 0) << carol.Output();
    }
    for (const Copy* copy : {&alice, &bob}) {
        EXPECT_TRUE(copy->Logged(kFirstLevel)) << copy->Name() << "'s log ends:" << copy->LogTail();
        EXPECT_TRUE(copy->Logged("\"Carol\" has left")) << copy->Name();
    }
}

INSTANTIATE_TEST_SUITE_P(ClosedOrKilled, NetworkLobbyDeparture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Killed" : "Closed"; });

// Alice chooses the first level but has not pressed play when her game is
// killed; Bob and Carol had pressed it. Bob becomes the host, knows that
// Carol is ready, and presses play again: the first level starts for both.
TEST(NetworkLobby, ANewHostPressesPlayAndTheMatchStarts)
{
    Copy alice("Alice"), bob("Bob"), carol("Carol");
    const std::initializer_list<const Copy*> all = {&alice, &bob, &carol};
    alice.Script({{joined("Bob"), kTickFirstLevel}});
    // Bob's all-levels control chooses the first level whether or not
    // Alice's choice reached him.
    bob.Script({{joined("Carol"), click(1000, 300, 400)},
                {kNewHost, click(1000, 100, 288)},
                kPlayOnceChosen,
                {kLevelRuns, "1000 quit\n"}});
    carol.Script({{kSeated, click(500, 300, 400)}, {kLevelRuns, "1000 quit\n"}});
    const host::testing::ReservedUdpPort port;
    const auto deadline = Clock::now() + kLobbyLimit;
    bool going = startLobby(alice, bob, carol, port, deadline);
    going = going && waitFor("Bob's and Carol's presses", [&] {
        return alice.Logged(readyLine("Bob")) && alice.Logged(readyLine("Carol")) && bob.Logged(readyLine("Carol")) &&
               carol.Logged(readyLine("Bob"));
    }, deadline, all);
    if (going)
        alice.Kill();
    for (Copy* copy : {&bob, &carol})
        EXPECT_EQ(copy->Wait(going ? deadline : Clock::now()), 0) << copy->Name() << ":\n"
                                                                 << copy->Output() << "\nits log ends:"
                                                                 << copy->LogTail();
    EXPECT_TRUE(bob.Logged(kNewHost)) << bob.LogTail();
    for (const Copy* copy : {&bob, &carol})
        EXPECT_TRUE(copy->Logged(kFirstLevel)) << copy->Name() << "'s log ends:" << copy->LogTail();
}

// A launcher's session holds six players for the four seats. Alice, Bob,
// Carol and Dave take the seats; Eve and Fay join after them, find every
// seat taken and wait in the lobby, told so. Eve presses play while she
// waits, and so do Alice, Bob and Carol; Dave leaves without pressing it.
// Eve, who came first of the two, takes his seat, her press counts, and the
// first level starts for the four seated; Fay hears it start and stays in
// the lobby, for no copy without a seat enters a level.
TEST(NetworkLobby, PlayersBeyondTheFourSeatsWaitAndTheFirstTakesTheSeatThatFrees)
{
    const std::string kWaits = "Every seat is taken";
    const std::string kPressKept = "Play is pressed without a seat";
    const std::string kStartsWithout = "A level starts without this player";
    const std::string kLevelLoads = "Loading Level";
    Copy alice("Alice"), bob("Bob"), carol("Carol"), dave("Dave"), eve("Eve"), fay("Fay");
    const std::initializer_list<const Copy*> all = {&alice, &bob, &carol, &dave, &eve, &fay};
    alice.Script({{"\"Fay\" waits for a free seat", kTickFirstLevel}, kPlayOnceChosen, {kLevelRuns, "1000 quit\n"}});
    for (Copy* copy : {&bob, &carol})
        copy->Script({{joined("Fay"), click(1000, 300, 400)}, {kLevelRuns, "1000 quit\n"}});
    dave.Script({});
    eve.Script({{kWaits, click(1000, 300, 400)}, {kLevelRuns, "1000 quit\n"}});
    fay.Script({});
    const host::testing::ReservedUdpPort port;
    const auto deadline = Clock::now() + kLobbyLimit;
    alice.Start(lobbySettings(port, "host"));
    bool going = waitFor("Alice's lobby", [&] { return alice.Logged(kLobbyShown); }, deadline, all);
    for (Copy* copy : {&bob, &carol, &dave, &eve, &fay}) {
        if (!going)
            break;
        copy->Start(lobbySettings(port, "join"));
        going = waitFor(copy->Name() + " to join", [&] { return alice.Logged(joined(copy->Name())); }, deadline, all);
    }
    going = going && waitFor("every press but Dave's", [&] {
        return alice.Logged(readyLine("Bob")) && alice.Logged(readyLine("Carol")) && bob.Logged(readyLine("Alice")) &&
               eve.Logged(kPressKept) && fay.Logged(kWaits);
    }, deadline, all);
    if (going) {
        EXPECT_FALSE(alice.Logged(kFirstLevel)) << "the level started before Dave left";
        dave.Close();
    }
    for (Copy* copy : {&alice, &bob, &carol, &dave, &eve})
        EXPECT_EQ(copy->Wait(going ? deadline : Clock::now()), 0) << copy->Name() << ":\n"
                                                                 << copy->Output() << "\nits log ends:"
                                                                 << copy->LogTail();
    going = going && waitFor("Fay to hear the level start", [&] { return fay.Logged(kStartsWithout); }, deadline, all);
    fay.Close();
    EXPECT_EQ(fay.Wait(going ? deadline : Clock::now()), 0) << fay.Output() << "\nits log ends:" << fay.LogTail();

    for (const Copy* copy : {&eve, &fay}) {
        EXPECT_TRUE(copy->Logged(kWaits)) << copy->Name() << "'s log ends:" << copy->LogTail();
        EXPECT_TRUE(alice.Logged("\"" + copy->Name() + "\" waits for a free seat.")) << copy->Name();
    }
    EXPECT_TRUE(eve.Logged("You have seat 3")) << eve.LogTail();
    for (const Copy* copy : {&alice, &bob, &carol, &eve})
        EXPECT_TRUE(copy->Logged(kFirstLevel)) << copy->Name() << "'s log ends:" << copy->LogTail();
    for (const Copy* copy : {&dave, &fay})
        EXPECT_FALSE(copy->Logged(kLevelLoads)) << copy->Name() << " entered a level without a seat";
}

}  // namespace
