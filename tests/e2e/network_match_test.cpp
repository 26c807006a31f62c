// Four copies of the game play a whole network match of the five network
// levels on loopback. Alice hosts and ticks every level; Bob, Carol and Dave
// join. In each level everyone runs right from the start, picking up what
// film cans lie on the way, until the level ends as a completed one after a
// set number of ticks (the test switch MIRTHWICK_NET_FINISH_TICKS), so that
// no route can miss its exit. A board follows every level on every copy and
// shows each player's film cans and time of that level, as his own copy
// made them; Alice continues each, and the match's board shows the sums of
// the five.
//
// Every click waits for what the click before it did, as the log shows it;
// a click that may be given again without harm (play, Continue) is given a
// few times, for a busy copy may miss one.
#include "host/tests/free_port.h"
#include "tests/e2e/net_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace net_e2e;

// A whole match of four sanitizer copies on a machine that other work
// keeps busy: five levels, each loaded, played and ranked four times.
constexpr auto kMatchLimit = std::chrono::minutes(20);
// Twelve seconds of game time a level.
constexpr int kFinishTicks = 840;

const std::string kLobbyShown = "GUI: showing CZoneChatScr";
const std::string kSeated = "You have seat";
const std::string kLevelRuns = "***gameloop started***";
const std::string kBoardShown = "GUI: showing CNetScoreboardScr";
const std::string kBoardRanked = "campaigntime=";
const std::string kLevelBoard = "GUI: a level's board:";
const std::string kMatchBoard = "GUI: the match's board:";
const std::string kFinished = "NET: level finished with ";
const char* const kLevels[] = {"ndininga", "ndomesa", "nkitcha", "nbowelsa", "nshipa"};
const char* const kRows[] = {"FirstClass", "Domes", "Kitchen", "ShipBowels", "ShipSide"};

std::string joined(const std::string& name) { return "\"" + name + "\" has joined"; }

// A click given three times, a second apart.
std::string clickAgain(int ms, int x, int y) { return click(ms, x, y) + click(ms + 1000, x, y) + click(ms + 2000, x, y); }

// One player's row on a board.
struct Row {
    int items = -1;
    int time = -1;  // hundredths of a second
};
// A board's rows by player, and the lines of the log they came from.
struct Board {
    std::map<std::string, Row> rows;
    std::string lines;
};

// "mm:ss:hh" as hundredths, or -1.
int hundredths(const std::string& text)
{
    int minutes = 0, seconds = 0, parts = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &minutes, &seconds, &parts) != 3)
        return -1;
    return minutes * 6000 + seconds * 100 + parts;
}

// The boards of one kind (a level's or the match's) that the copy showed,
// in order, each as it was once it had ranked everyone.
std::vector<Board> boards(const std::string& log, const std::string& heading)
{
    std::vector<Board> found;
    for (size_t at = log.find(heading); at != std::string::npos; at = log.find(heading, at + 1)) {
        Board board;
        size_t line = log.find('\n', at);
        const std::string prefix = "GUI: board row ";
        while (line != std::string::npos) {
            const size_t next = log.find('\n', line + 1);
            const std::string text = log.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
            // The rows end where the board's last line does; a line that
            // another thread logged meanwhile may come between them.
            if (text.find(kBoardRanked) != std::string::npos)
                break;
            const size_t row = text.find(prefix);
            const size_t open = row == std::string::npos ? row : text.find('"', row);
            const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
            if (close == std::string::npos) {
                line = next;
                continue;
            }
            Row r;
            r.items = std::atoi(text.c_str() + close + 2);
            const size_t comma = text.rfind(", ");
            r.time = comma == std::string::npos ? -1 : hundredths(text.substr(comma + 2));
            board.rows[text.substr(open + 1, close - open - 1)] = r;
            line = next;
        }
        board.lines = log.substr(at, line == std::string::npos ? std::string::npos : line - at);
        found.push_back(board);
    }
    return found;
}

// What the player's own copy made of each level it finished: his film cans
// and his time.
std::vector<Row> ownResults(const std::string& log)
{
    std::vector<Row> results;
    for (size_t at = log.find(kFinished); at != std::string::npos; at = log.find(kFinished, at + 1)) {
        Row r;
        if (std::sscanf(log.c_str() + at + kFinished.size(), "%d film cans in %d hundredths", &r.items, &r.time) == 2)
            results.push_back(r);
    }
    return results;
}

// The levels the copy loaded, in order.
std::vector<std::string> loaded(const std::string& log)
{
    std::vector<std::string> levels;
    const std::string prefix = "Loading Level ";
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        const size_t end = log.find_first_of(".\r\n", at + prefix.size());
        levels.push_back(log.substr(at + prefix.size(), end - at - prefix.size()));
    }
    return levels;
}

TEST(NetworkMatch, FourCopiesPlayAllFiveLevelsWithABoardAfterEachAndTheSumsAtTheEnd)
{
    const host::testing::ReservedUdpPort port;
    const std::map<std::string, std::string> net = {
        {"MIRTHWICK_NET_PORT", std::to_string(port)},
        {"MIRTHWICK_NET_BIND", "127.0.0.1"},
        {"MIRTHWICK_NET_BROADCAST", "127.255.255.255"},
        {"MIRTHWICK_SESSION", "e2e whole match"},
        {"MIRTHWICK_NET_FINISH_TICKS", std::to_string(kFinishTicks)},
    };
    auto with = [&](std::map<std::string, std::string> extra) {
        extra.insert(net.begin(), net.end());
        return extra;
    };
    const auto joining = with({{"MIRTHWICK_LOBBY", "join"}, {"MIRTHWICK_ADDRESS", "127.0.0.1:" + std::to_string(port)}});

    // Each level: run right from its start, let go on the board (the run
    // reaches the exit of some levels before the level's ticks are out).
    std::vector<Step> level = {{kLevelRuns, run(300)}, {kBoardShown, stop(0)}};
    // Alice ticks the five levels, each tick once the one before showed,
    // and presses play; she continues every level's board.
    std::vector<Step> alice = {{joined("Dave"), click(500, 40, 315)}};
    for (int row = 1; row < 5; ++row)
        alice.push_back({"GUI: the level " + std::string(kRows[row - 1]) + " is chosen", click(300, 40, 315 + 25 * row)});
    alice.push_back({"GUI: the level " + std::string(kRows[4]) + " is chosen", clickAgain(300, 300, 400)});
    std::vector<Step> others = {{kSeated, clickAgain(1000, 300, 400)}};
    for (int l = 0; l < 5; ++l) {
        alice.insert(alice.end(), level.begin(), level.end());
        alice.push_back({kBoardRanked, clickAgain(500, 520, 35)});
        others.insert(others.end(), level.begin(), level.end());
    }

    Copy host("Alice"), bob("Bob"), carol("Carol"), dave("Dave");
    const std::initializer_list<const Copy*> all = {&host, &bob, &carol, &dave};
    host.Script(alice);
    for (Copy* copy : {&bob, &carol, &dave})
        copy->Script(others);
    const auto deadline = Clock::now() + kMatchLimit;
    host.Start(with({{"MIRTHWICK_LOBBY", "host"}}));
    bool going = waitFor("Alice's lobby", [&] { return host.Logged(kLobbyShown); }, deadline, all);
    for (Copy* copy : {&bob, &carol, &dave}) {
        if (!going)
            break;
        copy->Start(joining);
        going = waitFor(copy->Name() + " to join", [&] { return host.Logged(joined(copy->Name())); }, deadline, all);
    }
    going = going && waitFor("every copy's board of the match", [&] {
        return std::all_of(all.begin(), all.end(), [](const Copy* c) { return c->Logged(kMatchBoard); });
    }, deadline, all);
    for (Copy* copy : {&host, &bob, &carol, &dave})
        copy->Close();
    for (Copy* copy : {&host, &bob, &carol, &dave})
        EXPECT_EQ(copy->Wait(going ? deadline : Clock::now()), 0) << copy->Name() << ":\n"
                                                                 << copy->Output() << "\nits log ends:"
                                                                 << copy->LogTail();
    ASSERT_TRUE(going);

    // Each player's own results of the five levels.
    std::map<std::string, std::vector<Row>> own;
    int collected = 0, elsewhere = 0;
    for (const Copy* copy : all) {
        own[copy->Name()] = ownResults(copy->Log());
        ASSERT_EQ(own[copy->Name()].size(), 5u) << copy->Name() << " did not finish five levels:" << copy->LogTail();
        for (int l = 0; l < 5; ++l) {
            collected += own[copy->Name()][l].items;
            elsewhere += l > 0 ? own[copy->Name()][l].items : 0;
        }
    }
    EXPECT_GT(collected, 0) << "nobody picked up a film can";
    EXPECT_GT(elsewhere, 0) << "no film can counted outside First Class";

    for (const Copy* copy : all) {
        SCOPED_TRACE(copy->Name() + "'s copy");
        const std::string log = copy->Log();
        // The five levels, in the lobby's order, and nothing else.
        ASSERT_EQ(loaded(log), std::vector<std::string>(std::begin(kLevels), std::end(kLevels)));
        // A board after each level: the host's ranks everyone before he
        // continues; another copy's may not have heard every finish when
        // the host's start comes, and then it ranks nobody.
        std::vector<size_t> starts;
        for (size_t at = log.find("Loading Level "); at != std::string::npos; at = log.find("Loading Level ", at + 1))
            starts.push_back(at);
        starts.push_back(log.find(kMatchBoard));
        for (int l = 0; l < 5; ++l) {
            SCOPED_TRACE(std::string("the board of ") + kLevels[l]);
            const std::string level = log.substr(starts[l], starts[l + 1] - starts[l]);
            EXPECT_NE(level.find(kBoardShown), std::string::npos) << "no board followed the level";
            const std::vector<Board> ranked = boards(level, kLevelBoard);
            ASSERT_LE(ranked.size(), 1u);
            if (copy == &host) {
                EXPECT_EQ(ranked.size(), 1u) << "the host continued a board that had not ranked everyone";
            }
            if (ranked.empty())
                continue;
            ASSERT_EQ(ranked[0].rows.size(), 4u) << "the board did not show the four:\n" << ranked[0].lines;
            for (const auto& [player, row] : ranked[0].rows) {
                ASSERT_EQ(own.count(player), 1u) << player;
                EXPECT_EQ(row.items, own[player][l].items) << player << "'s film cans of the level";
                EXPECT_EQ(row.time, own[player][l].time) << player << "'s time of the level";
            }
        }
        // The match's board: the sums of the five levels.
        const std::vector<Board> match = boards(log, kMatchBoard);
        ASSERT_EQ(match.size(), 1u);
        ASSERT_EQ(match[0].rows.size(), 4u) << "the match's board did not show the four:\n" << match[0].lines;
        for (const auto& [player, row] : match[0].rows) {
            ASSERT_EQ(own.count(player), 1u) << player;
            Row sum{0, 0};
            for (const Row& level : own[player]) {
                sum.items += level.items;
                sum.time += level.time;
            }
            EXPECT_EQ(row.items, sum.items) << player << "'s film cans of the match";
            EXPECT_EQ(row.time, sum.time) << player << "'s time of the match";
        }
    }
}

}  // namespace
