// The desktop's opener of a menu item's document: an opener that waits for
// the program it starts (a viewer that stays open) never holds the caller,
// it is reaped whenever it ends, and one that finds no program is reported.
#include "host/sdl_window.h"
#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// Polls until done() holds or two minutes pass; whether it held.
bool within(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether the process is gone, reaped and all: a zombie still has its entry.
bool processGone(const std::string& pid)
{
    return !pid.empty() && !fs::exists("/proc/" + pid);
}

// An xdg-open first on PATH that writes its process id to "started", waits
// (for "release", or two minutes at most) as an opener that waits for its
// viewer does, and ends with `code`.
class WaitingOpener : public ::testing::Test {
protected:
    void write(int code)
    {
        std::ofstream script(bin_ / "xdg-open");
        script << "#!/bin/sh\n"
               << "echo $$ > '" << (bin_ / "started.tmp").string() << "'\n"
               << "mv '" << (bin_ / "started.tmp").string() << "' '" << started().string() << "'\n"
               << "i=0\n"
               << "while [ ! -e '" << release().string() << "' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
               << "exit " << code << "\n";
        script.close();
        fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
        takeFailedOpenings();
    }
    fs::path started() const { return bin_ / "started"; }
    fs::path release() const { return bin_ / "release"; }
    // The opener's process id once it has started, "" when it never did.
    std::string openerPid() const
    {
        if (!within([&] { return fs::exists(started()); }))
            return "";
        std::string pid = testing_support::readFile(started());
        return pid.substr(0, pid.find('\n'));
    }

    testing_support::TempDir bin_;
    testing_support::ScopedEnv path_{"PATH", bin_.path().string() + ":/usr/bin:/bin"};
};

TEST_F(WaitingOpener, TheCallerGoesOnWhileTheOpenerWaitsAndItIsReapedWhenItEnds)
{
    write(0);
    ASSERT_TRUE(shellOpen("/games/readme.txt"));
    // The opener waits for the file that only this test makes, after the
    // call has returned: a call that waited for it would return only at
    // the opener's own time limit, with the opener gone.
    const std::string pid = openerPid();
    ASSERT_NE(pid, "") << "the opener did not start";
    EXPECT_FALSE(processGone(pid)) << "the call waited for the opener to end";
    testing_support::writeFile(release(), "");
    EXPECT_TRUE(within([&] { return processGone(pid); })) << "the opener was left a zombie";
    EXPECT_EQ(takeFailedOpenings(), std::vector<std::string>{});
}

// An opener that ends with a failure (xdg-open's "no method available"),
// at whatever time: its target is reported once.
TEST_F(WaitingOpener, AnOpenerThatFindsNoProgramIsReportedOnceWhenItEnds)
{
    write(3);
    ASSERT_TRUE(shellOpen("/games/readme.txt"));
    const std::string pid = openerPid();
    ASSERT_NE(pid, "");
    EXPECT_EQ(takeFailedOpenings(), std::vector<std::string>{}) << "reported before it ended";
    testing_support::writeFile(release(), "");
    std::vector<std::string> failed;
    EXPECT_TRUE(within([&] {
        for (std::string& target : takeFailedOpenings())
            failed.push_back(std::move(target));
        return !failed.empty();
    }));
    EXPECT_EQ(failed, std::vector<std::string>{"/games/readme.txt"});
    EXPECT_TRUE(within([&] { return processGone(pid); }));
    EXPECT_EQ(takeFailedOpenings(), std::vector<std::string>{});
}

TEST(ShellOpen, NoOpenerOnThePathIsAFailureAtOnce)
{
    testing_support::TempDir empty;
    const testing_support::ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(shellOpen("/games/readme.txt"));
    EXPECT_FALSE(shellOpen(""));
}

}  // namespace
}  // namespace host
