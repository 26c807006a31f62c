// A level starts, and asks the music drive for its track, without the movie
// and music libraries: they are loaded only once a movie or a track that
// plays needs them. The drive here ends at a ripped track whose header shows
// it is audio, and the level's own track is a data track, so nothing plays.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The shared libraries mapped into the process, by file name, one a line.
std::string mappedLibraries(int pid)
{
    std::istringstream maps(testing_support::readFile("/proc/" + std::to_string(pid) + "/maps"));
    std::string names;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            names += line.substr(slash + 1) + "\n";
    }
    return names;
}

}  // namespace

TEST(StartUpLibraries, ALevelStartsAndAsksForItsMusicWithoutTheMovieLibraries)
{
    // The sample game folder, but for its music: one track, the last of a
    // disc whose other tracks are data.
    testing_support::TempDir home;
    const fs::path game = fs::absolute("game");
    for (const auto& entry : fs::directory_iterator(game))
        if (entry.path().filename() != "music")
            fs::create_symlink(entry.path(), home / entry.path().filename());
    fs::create_directory(home / "music");
    fs::create_symlink(game / "music" / "track29.wav", home / "music" / "track99.wav");

    testing_support::TempDir work;
    const fs::path shot = work / "asked.bmp";
    const std::string script = "after ***gameloop started***\nafter Time to play current track\n0 shot " +
                               shot.string() + "\n";
    std::atomic<int> pid{0};
    std::atomic<bool> ended{false};
    e2e::PlayOptions options;
    options.started = [&pid](int started) { pid = started; };
    e2e::GameRun run;
    std::thread player([&] {
        run = e2e::playLevel(home.path(), "EBridgeA", script, options);
        ended = true;
    });
    // The frame is saved once the drive was asked to play: what is mapped
    // then is what the start-up and the ask brought in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing_support::kChildLimitSeconds);
    const size_t kFrameFileSize = 54 + 640 * 480 * 3;
    while (!ended && std::chrono::steady_clock::now() < deadline &&
           !(fs::exists(shot) && fs::file_size(shot) >= kFrameFileSize))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string libraries;
    if (!ended && pid > 0) {
        libraries = mappedLibraries(pid);
        kill(pid, SIGTERM);
    }
    player.join();
    ASSERT_FALSE(libraries.empty()) << "no frame after the music was asked for\n" << run.result.output << run.log;
    EXPECT_NE(libraries.find("libSDL2"), std::string::npos) << libraries;
    for (const char* movieLibrary : {"libavformat", "libavcodec", "libswresample", "libavutil"})
        EXPECT_EQ(libraries.find(movieLibrary), std::string::npos) << movieLibrary << " in\n" << libraries;
    // The drive found its one track by the header, and never opened it.
    EXPECT_EQ(run.log.find("cannot be decoded"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Time to play current track"), std::string::npos) << run.log;
}
