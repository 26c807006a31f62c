// The music level of the sound screen reaches the music the player hears:
// the menus' CD track, mixed into the sound output, is quieter once the
// level is taken from 9 down to 1 than it was before, on the sound screen
// itself as soon as its arrow is clicked, and on the options menu after it.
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
constexpr size_t kEffectsVolumeAt = 438, kMusicVolumeAt = 442;
const std::string kMusicStarts = "Time to play current track";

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

// The main menu with the music at its top level (128), from the moment the
// drive is told to play, then the sound screen with its music arrow down
// clicked eight times, to level 1, each click once the one before has taken
// effect: a button takes no click while it is still pressed. What follows
// comes after the eighth click has taken effect, however slowly the game
// takes them.
std::string toSoundScreenAndDown(const std::string& afterClicks)
{
    std::string arrows;
    for (int level = 8; level >= 1; --level)
        arrows += click(level == 8 ? 500 : 100, 315, 233) + after("GUI: music level " + std::to_string(level));
    return after("GUI: showing CMainMenu") + after(kMusicStarts) + "3000 mouse 630 470\n" + e2e::kMainMenuToOptions +
           click(500, 270, 232) + after("GUI: showing CSoundScr") + arrows + afterClicks;
}

// The output of one run of the game from the main menu, written to a file
// as it is mixed, in real time; a script that does not quit, and where the
// output stood at each moment.
class MusicLevel : public ::testing::Test {
protected:
    // A configuration whose music volume is 128 and whose effects volume
    // is `effects`, or as the game left it when `effects` is negative.
    void configure(int effects)
    {
        const e2e::GameRun first = e2e::playLevel(fs::absolute("game"), "", after("GUI: showing CMainMenu") +
                                                  "100 quit\n", user.options());
        ASSERT_EQ(first.result.exitCode, 0) << first.log;
        std::string config = testing_support::readFile(user.file("Mirthwick.cfg"));
        ASSERT_EQ(config.size(), 450u);
        config.replace(kMusicVolumeAt, 4, std::string("\x80\0\0\0", 4));
        if (effects >= 0)
            config.replace(kEffectsVolumeAt, 4, std::string{char(effects), 0, 0, 0});
        testing_support::writeFile(user.file("Mirthwick.cfg"), config);
        // Its log goes, so that the lines looked for below are the next
        // run's: the test reads the log before that run has replaced it.
        fs::remove(user.file("Mirthwick.log"));
    }

    // Plays the script and keeps where the output stood at each of the log
    // lines that hold the texts, each looked for after the one before, but
    // the first, which only anchors the next. The window is closed once
    // `seconds` of output after the last moment are in the file: the output
    // is written as fast as the machine lets the sound thread run, which on
    // a busy one is slower than the clock (or after a generous deadline,
    // when the game has stopped writing).
    void play(const std::string& script, const std::vector<std::string>& moments, size_t seconds)
    {
        testing_support::TempDir sound;
        const fs::path output = sound / "mixed.raw";
        const testing_support::ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
        std::atomic<int> pid{0};
        e2e::PlayOptions options = user.options();
        options.audioDriver = "disk";
        options.fast = false;
        options.started = [&pid](int started) { pid = started; };
        std::atomic<bool> ended{false};
        std::thread game([&] {
            run = e2e::playLevel(fs::absolute("game"), "", script, options);
            ended = true;
        });
        const auto outputSize = [&] { return fs::exists(output) ? fs::file_size(output) : 0; };
        size_t from = 0;
        for (size_t i = 0; i < moments.size(); ++i) {
            size_t at;
            while ((at = testing_support::readFile(user.file("Mirthwick.log")).find(moments[i], from)) ==
                       std::string::npos &&
                   !ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (at == std::string::npos)
                break;
            if (i > 0)
                marks.push_back(outputSize());
            from = at + moments[i].size();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        const size_t enough = marks.size() + 1 == moments.size() ? marks.back() + seconds * kBytesPerSecond : 0;
        while (!ended && outputSize() < enough && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended && pid > 0)
            kill(pid, SIGTERM);
        game.join();
        pcm = testing_support::readFile(output);
    }

    const e2e::UserFolders user;
    e2e::GameRun run;
    std::vector<size_t> marks;
    std::string pcm;
};

TEST_F(MusicLevel, TheMusicIsQuieterAtLevelOneThanAtNine)
{
    // Back to the options menu after the clicks, where the same track plays
    // on.
    ASSERT_NO_FATAL_FAILURE(configure(-1));
    const std::string script = toSoundScreenAndDown(press(300, "Escape") + after("GUI: showing COptionsMenu"));
    // The music on the main menu, the options menu, the options menu again.
    play(script, {"GUI: showing CMainMenu", kMusicStarts, "GUI: showing COptionsMenu", "GUI: showing COptionsMenu"}, 4);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    ASSERT_EQ(marks.size(), 3u) << run.log;
    ASSERT_GT(pcm.size(), marks[2] + 3 * kBytesPerSecond) << run.log;

    const double atNine = loudness(pcm, marks[0] + kBytesPerSecond / 2, marks[1]);
    const double atOne = loudness(pcm, marks[2] + kBytesPerSecond / 2, marks[2] + 3 * kBytesPerSecond);
    EXPECT_GT(atNine, 500) << "no music was heard";
    EXPECT_LT(atOne, atNine / 3) << atOne << " at level 1, " << atNine << " at level 9";
    // The level is kept: 1 is 128 / 9 = 14.
    const std::string saved = testing_support::readFile(user.file("Mirthwick.cfg"));
    ASSERT_EQ(saved.size(), 450u);
    EXPECT_EQ(uint8_t(saved[kMusicVolumeAt]), 14);
}

TEST_F(MusicLevel, TheArrowsChangeTheMusicOnTheSoundScreenItself)
{
    // The effects at 0, so that the clicks and the arrows' rollover sounds
    // add nothing to what is heard; the player stays on the sound screen.
    ASSERT_NO_FATAL_FAILURE(configure(0));
    // The music on the main menu, the options menu, the sound screen once
    // the eighth click has taken effect.
    play(toSoundScreenAndDown(""),
         {"GUI: showing CMainMenu", kMusicStarts, "GUI: showing COptionsMenu", "GUI: music level 1"}, 3);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    ASSERT_EQ(marks.size(), 3u) << run.log;
    ASSERT_GT(pcm.size(), marks[2] + 3 * kBytesPerSecond) << run.log;
    const size_t soundScreen = run.log.find("GUI: showing CSoundScr");
    ASSERT_NE(soundScreen, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("GUI: showing", soundScreen + 1), std::string::npos) << "the sound screen was left\n"
                                                                                << run.log;
    EXPECT_NE(run.log.find("GUI: music level 1, effects level 0", soundScreen), std::string::npos) << run.log;

    const double atNine = loudness(pcm, marks[0] + kBytesPerSecond / 2, marks[1]);
    const double atOne = loudness(pcm, marks[2] + kBytesPerSecond / 2, marks[2] + 3 * kBytesPerSecond);
    EXPECT_GT(atNine, 500) << "no music was heard";
    EXPECT_LT(atOne, atNine / 3) << atOne << " at level 1 on the sound screen, " << atNine << " at level 9";
}

}  // namespace
