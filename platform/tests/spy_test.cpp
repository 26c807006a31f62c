/*
 * Checks the spy, a log viewer that takes lines through spyAddLine or the log and lists them when
 * spyPump runs. Line colours and window placement are tested as plain functions. Tests that open
 * the spy run in a child process, since its list and counters are shared by the whole process, and
 * they report a failed check through a distinct exit code.
 */
#include "platform/spy.h"

#include "platform/memory.h"
#include "platform/tests/platform_testing.h"
#include "platform/tests/saved_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testing_support::runInChild;

TEST(Spy, LineColoursFollowTheTag)
{
    // The tag counts only with its colon, so "NET" alone gets 0, as do an unlisted tag and an
    // empty line.
    struct Case {
        const char* line;
        u32 colour;
    } cases[] = {
        {"VID: mode", 0xCC0000}, {"SPY: on", 0xBB00BB}, {"NET: up", 0x0000CC}, {"WIN: go", 0x008080},
        {"MEM: dump", 0xA00070}, {"SND: mix", 0x70A000}, {"LOG: start", 0}, {"NET", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spyLineColour(c.line), c.colour) << c.line;
}

TEST(Spy, PositionsAreMovedOntoTheScreen)
{
    SpyRect screen{0, 0, 1920, 1080};
    struct Case {
        SpyRect in, out;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},
        {{1800, 1000, 400, 300}, {1520, 780, 400, 300}},
        {{-500, -20, 400, 300}, {0, 0, 400, 300}},
        {{-2147483647, 2147483000, 400, 300}, {0, 780, 400, 300}},
        {{10, 10, 5000, 0}, {0, 10, 1920, 1}},
    };
    for (const Case& c : cases) {
        // A window over the right edge moves to 1920 - 400 = 1520, and one over the bottom to 1080
        // - 300 = 780. A width of 5000 is cut to 1920, which forces left to 0, and a height of 0
        // becomes 1.
        SpyRect got = spyClampToScreen(c.in, screen);
        EXPECT_EQ((std::vector<i32>{got.left, got.top, got.width, got.height}),
                  (std::vector<i32>{c.out.left, c.out.top, c.out.width, c.out.height}));
    }
}

TEST(Spy, WithoutTheSwitchNothingIsKept)
{
    const SavedPlatformSettings saved;
    winUseSpy = 0;
    spyStart();
    EXPECT_FALSE(spyIsOpen());
    // Adding and pumping must be harmless when the spy never opened, and the line is dropped, not
    // kept for later.
    spyAddLine("WIN: lost");
    spyPump();
    EXPECT_EQ(spyInsertedCount(), 0u);
}

TEST(Spy, FourThreadsLogWhileTheSpyTakesLines)
{
    auto child = runInChild([] {
        useTestAppInfo();
        memInit();
        LogCapture log;
        winUseSpy = 1;
        spyStart();
        if (!spyIsOpen())
            return 10;
        constexpr int kThreads = 4, kLines = 500;
        std::atomic<int> running{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, &running] {
                for (int i = 0; i < kLines; ++i)
                    logPrintf("WIN: thread %d line %d", t, i);
                --running;
            });
        // The main thread pumps meanwhile, and dumps the pool, which logs too:
        // a few times only, so that however fast it pumps, every line fits
        // in the spy's list.
        constexpr int kMostDumps = 20;
        int pumps = 0, dumpsMade = 0;
        while (running > 0) {
            spyPump();
            // Dumps on every 50th pump, up to the limit.
            if (++pumps % 50 == 0 && dumpsMade < kMostDumps) {
                spyDumpCore();
                ++dumpsMade;
            }
        }
        for (auto& thread : threads)
            thread.join();
        // Lines logged after the loop's last pump are still waiting, so one more pump is needed
        // once the threads have joined.
        spyPump();
        std::vector<int> next(kThreads, 0);
        int dumps = 0;
        for (u32 i = 0; i < spyLineCount(); ++i) {
            int t, n;
            std::string line = spyLine(i);
            if (std::sscanf(line.c_str(), "WIN: thread %d line %d", &t, &n) == 2) {
                // Lines from different threads may mix, but each thread's own must come in order:
                // next[t] holds the number expected, and a lost, doubled or swapped line breaks
                // the match.
                if (n != next[t]++)
                    return 11;
            } else if (line == "MEM: Pools dump") {
                ++dumps;
            }
        }
        for (int t = 0; t < kThreads; ++t)
            if (next[t] != kLines)
                return 12;
        // Fast threads can finish before the 50th pump, so a dump is demanded only if that many
        // pumps took place.
        if (dumps == 0 && pumps >= 50)
            return 13;
        if (spyStatusText().find("KB (") == std::string::npos)
            return 14;
        spyStop();
        return 0;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

TEST(Spy, ClearLogEmptiesTheListAndTheCountGoesOn)
{
    auto child = runInChild([] {
        winUseSpy = 1;
        spyStart();
        spyAddLine("WIN: one");
        spyAddLine("NET: two");
        spyPump();
        if (spyLineCount() != 2 || spyLine(1) != "NET: two")
            return 10;
        spyClearLog();
        spyAddLine("SND: three");
        spyPump();
        // Clearing empties the list but not the running count: one line is listed, three were
        // inserted.
        if (spyLineCount() != 1 || spyInsertedCount() != 3)
            return 11;
        spyClose();
        spyAddLine("WIN: after");
        spyPump();
        // Gives 0 only if the spy is closed and the line added after closing was not counted.
        return spyIsOpen() || spyInsertedCount() != 3 ? 12 : 0;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}
