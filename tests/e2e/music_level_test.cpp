// The music level of the sound screen reaches the music the player hears:
// the menus' CD track, mixed into the sound output, is quieter once the
// level is taken from 9 down to 1 than it was before.
#include "tests/e2e/user_folders.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::click;
using e2e::press;

constexpr size_t kBytesPerSecond = 22050 * 2 * 2;  // 16-bit stereo

// The root mean square of the 16-bit samples between two byte offsets.
double loudness(const std::string& pcm, size_t from, size_t to)
{
    from &= ~size_t{3};
    to = std::min(to, pcm.size()) & ~size_t{3};
    double sum = 0;
    size_t count = 0;
    for (size_t at = from; at + 1 < to; at += 2, ++count) {
        const auto sample = static_cast<int16_t>(uint16_t(uint8_t(pcm[at])) | uint16_t(uint8_t(pcm[at + 1])) << 8);
        sum += double(sample) * sample;
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

TEST(MusicLevel, TheMusicIsQuieterAtLevelOneThanAtNine)
{
    const e2e::UserFolders user;
    testing_support::TempDir sound;
    const fs::path output = sound / "mixed.raw";
    // The output is written to a file as it is mixed, in real time.
    const testing_support::ScopedEnv file("SDL_DISKAUDIOFILE", output.string());

    // The music at its top level (128) on the main menu, from the moment the
    // drive is told to play; then the sound screen's music arrow down eight
    // times, to level 1, and back to the options menu, where the same track
    // plays on. The script plays its lines in order, so Escape comes after
    // the eighth click however slowly the game takes them. The script does
    // not quit: the test closes the window once it has heard enough of the
    // options menu.
    const std::string musicStarts = "Time to play current track";
    std::string arrows;
    for (int i = 0; i < 8; ++i)
        arrows += click(500 + 300 * i, 315, 233);
    const std::string script = after("GUI: showing CMainMenu") + after(musicStarts) + "3000 mouse 630 470\n" +
                               e2e::kMainMenuToOptions +
                               click(500, 270, 232) + after("GUI: showing CSoundScr") + arrows +
                               press(500 + 300 * 8, "Escape") + after("GUI: showing COptionsMenu");
    std::atomic<int> pid{0};
    e2e::PlayOptions options = user.options();
    options.audioDriver = "disk";
    options.fast = false;
    options.started = [&pid](int started) { pid = started; };
    std::string config;
    {
        // A configuration whose music volume is 128.
        const e2e::GameRun first = e2e::playLevel(fs::absolute("game"), "", after("GUI: showing CMainMenu") +
                                                  "100 quit\n", user.options());
        ASSERT_EQ(first.result.exitCode, 0) << first.log;
        config = testing_support::readFile(user.file("Mirthwick.cfg"));
        ASSERT_EQ(config.size(), 450u);
        config.replace(442, 4, std::string("\x80\0\0\0", 4));
        testing_support::writeFile(user.file("Mirthwick.cfg"), config);
        // Its log goes, so that the lines looked for below are the next
        // run's: the test reads the log before that run has replaced it.
        fs::remove(user.file("Mirthwick.log"));
    }

    // Where the output stood when each screen showed.
    std::atomic<bool> ended{false};
    e2e::GameRun run;
    std::thread game([&] {
        run = e2e::playLevel(fs::absolute("game"), "", script, options);
        ended = true;
    });
    // Each line is looked for after the one before; the first only anchors
    // the music's start on the main menu.
    const auto outputSize = [&] { return fs::exists(output) ? fs::file_size(output) : 0; };
    std::vector<size_t> marks;  // the music on the main menu, the options menu, the options menu again
    size_t from = 0;
    for (const std::string& text :
         {std::string("GUI: showing CMainMenu"), musicStarts, std::string("GUI: showing COptionsMenu"),
          std::string("GUI: showing COptionsMenu")}) {
        size_t at;
        while ((at = testing_support::readFile(user.file("Mirthwick.log")).find(text, from)) == std::string::npos &&
               !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (at == std::string::npos)
            break;
        if (from > 0)
            marks.push_back(outputSize());
        from = at + text.size();
    }
    // The output is written as fast as the machine lets the sound thread
    // run, which on a busy one is slower than the clock: the window is closed
    // once four seconds of the options menu are in the file (or after a
    // generous deadline, when the game has stopped writing).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    const size_t enough = marks.size() == 3 ? marks[2] + 4 * kBytesPerSecond : 0;
    while (!ended && outputSize() < enough && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended && pid > 0)
        kill(pid, SIGTERM);
    game.join();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    ASSERT_EQ(marks.size(), 3u) << run.log;
    const std::string pcm = testing_support::readFile(output);
    ASSERT_GT(pcm.size(), marks[2] + 3 * kBytesPerSecond) << run.log;

    const double atNine = loudness(pcm, marks[0] + kBytesPerSecond / 2, marks[1]);
    const double atOne = loudness(pcm, marks[2] + kBytesPerSecond / 2, marks[2] + 3 * kBytesPerSecond);
    EXPECT_GT(atNine, 500) << "no music was heard";
    EXPECT_LT(atOne, atNine / 3) << atOne << " at level 1, " << atNine << " at level 9";
    // The level is kept: 1 is 128 / 9 = 14.
    const std::string saved = testing_support::readFile(user.file("Mirthwick.cfg"));
    ASSERT_EQ(saved.size(), 450u);
    EXPECT_EQ(uint8_t(saved[442]), 14);
}

}  // namespace
