// Four copies of the game play one network match on loopback, each with its
// own user folders, headless and in real time (the network does not wait
// for a script's clock). Alice hosts; Bob, Carol and Dave join. They take
// seats, choose colours, chat, Alice chooses two levels, everyone presses
// play, the first level starts everywhere, each copy sees the others'
// players move, and every board ranks the four. Then Alice leaves: Bob
// becomes the host, continues from his board, and the second level starts
// for the three who stayed.
#include "tests/e2e/game_run.h"
#include "host/tests/free_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One copy of the game with its own folders.
class Copy {
public:
    explicit Copy(std::string name) : name_(std::move(name)) {}
    ~Copy()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    void Start(const std::map<std::string, std::string>& settings)
    {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const size_t equals = entry.find('=');
            if (equals != std::string::npos)
                env[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        env.erase("WAYLAND_DISPLAY");
        env.erase("MIRTHWICK_FAST");
        env["MIRTHWICK_HOME"] = fs::absolute("game").string();
        env["XDG_DATA_HOME"] = data_.path().string();
        env["XDG_CONFIG_HOME"] = config_.path().string();
        env["XDG_RUNTIME_DIR"] = runtime_.path().string();
        env["SDL_VIDEODRIVER"] = "dummy";
        env["SDL_AUDIODRIVER"] = "dummy";
        env["MIRTHWICK_INPUT_SCRIPT"] = (work_ / "script.txt").string();
        env["MIRTHWICK_PLAYER"] = name_;
        env["MIRTHWICK_LOG_REMOTE_PLAYERS"] = "1";
        for (const auto& [key, value] : settings)
            env[key] = value;
        std::vector<std::string> entries;
        for (const auto& [key, value] : env)
            entries.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const std::string output = (work_ / "output.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args = {MW_GAME_BINARY, "-windowed", "-NOINTRO", "-lobby"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid_, MW_GAME_BINARY, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(failed, 0) << "cannot start " << name_;
    }

    // Waits for the copy to end by itself; its exit code, or -1 when it had
    // to be stopped after the deadline or died by a signal.
    int Wait(std::chrono::steady_clock::time_point deadline)
    {
        int status = 0;
        while (pid_ > 0) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    void Script(const std::string& lines) { testing_support::writeFile(work_ / "script.txt", lines); }
    std::string Log() const { return testing_support::readFile(data_ / "mirthwick" / "Mirthwick.log"); }
    std::string Output() const { return testing_support::readFile(work_ / "output.txt"); }
    fs::path Shot(const std::string& name) const { return work_.path() / (name + ".bmp"); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    testing_support::TempDir data_, config_, runtime_, work_;
    pid_t pid_ = -1;
};

// A left click at (x, y) at `ms`.
std::string click(int ms, int x, int y)
{
    return std::to_string(ms) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(ms + 100) + " button 1 down\n" + std::to_string(ms + 200) + " button 1 up\n";
}

std::string shot(int ms, const Copy& copy, const std::string& name)
{
    return std::to_string(ms) + " shot " + copy.Shot(name).string() + "\n";
}

// Holds Right (running) from `from` to `to`.
std::string run(int from, int to)
{
    return std::to_string(from) + " keydown Left Shift\n" + std::to_string(from) + " keydown Right\n" +
           std::to_string(to) + " keyup Right\n" + std::to_string(to) + " keyup Left Shift\n";
}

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

TEST(NetworkPlay, FourCopiesPlayAMatchAndTheSessionOutlivesItsHost)
{
    const std::uint16_t port = host::testing::freeUdpPort();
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

    // Lobby controls: the colour seats, the first two level rows, the chat
    // entry, play; on the board, Continue.
    constexpr int kRed[2] = {30, 80}, kGreen[2] = {30, 132}, kYellow[2] = {30, 186}, kBlue[2] = {35, 240};
    // Scripts run on each copy's own clock; the joining copies start about
    // a second after the host, Carol a little after Bob.
    Copy alice("Alice"), bob("Bob"), carol("Carol"), dave("Dave");
    alice.Script(
        click(2500, kRed[0], kRed[1]) + click(3000, 40, 315) + click(3300, 40, 340) + click(3600, 400, 344) +
            "3900 text hello from alice\n4000 keydown Return\n4100 keyup Return\n" + shot(5000, alice, "lobby") +
            click(6000, 300, 400) + run(9500, 19000) + shot(19500, alice, "board") + "21000 quit\n");
    bob.Script(click(2000, kGreen[0], kGreen[1]) + shot(4500, bob, "lobby") + click(5000, 300, 400) +
                                   shot(9000, bob, "standing") + shot(10500, bob, "watching") + run(11000, 19000) +
                                   shot(19500, bob, "board") + shot(22500, bob, "host") + click(23000, 520, 35) +
                                   shot(27000, bob, "second") + "27500 quit\n");
    carol.Script(click(2500, kYellow[0], kYellow[1]) + click(5000, 300, 400) + run(9000, 19000) +
                                   "28000 quit\n");
    dave.Script(click(2500, kBlue[0], kBlue[1]) + click(4500, 300, 400) + run(8500, 18500) + "27500 quit\n");

    alice.Start(with({{"MIRTHWICK_LOBBY", "host"}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::string address = "127.0.0.1:" + std::to_string(port);
    bob.Start(with({{"MIRTHWICK_LOBBY", "join"}, {"MIRTHWICK_ADDRESS", address}}));
    // Bob joins first, so that he is the host's successor.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    carol.Start(with({{"MIRTHWICK_LOBBY", "join"}, {"MIRTHWICK_ADDRESS", address}}));
    dave.Start(with({{"MIRTHWICK_LOBBY", "join"}, {"MIRTHWICK_ADDRESS", address}}));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    for (Copy* copy : {&alice, &bob, &carol, &dave})
        EXPECT_EQ(copy->Wait(deadline), 0) << copy->Name() << ":\n" << copy->Output();

    const std::string a = alice.Log(), b = bob.Log(), c = carol.Log(), d = dave.Log();
    EXPECT_NE(a.find("\"Bob\" has joined"), std::string::npos) << a;
    EXPECT_NE(a.find("\"Carol\" has joined"), std::string::npos) << a;
    EXPECT_NE(a.find("\"Dave\" has joined"), std::string::npos) << a;
    for (const std::string* log : {&b, &c, &d})
        EXPECT_NE(log->find("<Alice> hello from alice"), std::string::npos) << *log;
    // Everyone played the first level, saw the others move and reached a
    // board that ranked the three.
    for (const std::string* log : {&a, &b, &c, &d}) {
        EXPECT_NE(log->find("Loading Level ndininga.lvl"), std::string::npos);
        EXPECT_GE(remoteXs(*log).size(), 3u) << "the others' players did not move";
        EXPECT_EQ(e2e::countOf(*log, "campaigntime="), 1u);
    }
    EXPECT_TRUE(differ(bob.Shot("standing"), bob.Shot("watching"), 20)) << "Bob stood still and saw nothing move";
    EXPECT_TRUE(differ(alice.Shot("lobby"), alice.Shot("board"), 10000));
    // Alice left: Bob became the host, his board offered Continue, and the
    // match went on with the second level for Bob and Carol.
    EXPECT_NE(b.find("You have become the host"), std::string::npos) << b;
    EXPECT_TRUE(differ(bob.Shot("board"), bob.Shot("host"), 50)) << "Bob's board did not offer Continue";
    EXPECT_NE(b.find("Loading Level ndomesa.lvl"), std::string::npos) << b;
    EXPECT_NE(c.find("Loading Level ndomesa.lvl"), std::string::npos) << c;
    EXPECT_NE(d.find("Loading Level ndomesa.lvl"), std::string::npos) << d;
    EXPECT_EQ(a.find("Loading Level ndomesa.lvl"), std::string::npos);
}

}  // namespace
