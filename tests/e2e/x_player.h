// A player at a real X display: the game runs in real time in the
// background while the test works the keyboard and the mouse with xdotool,
// waiting on the game's log for what each step brings.
#pragma once

#include "tests/e2e/user_folders.h"
#include "tests/e2e/x_display.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace e2e {

class GameOnDisplay {
public:
    // Starts the game on the display in the player's folders with the script,
    // which ends it once the test is done. Should the test stop early, the
    // game is asked to quit as it goes.
    GameOnDisplay(const std::string& display, const UserFolders& user, const std::string& script,
                  PlayOptions options)
        : display_(display), log_(user.file("Mirthwick.log"))
    {
        options.display = display;
        options.fast = false;
        game_ = std::thread([this, options, script] {
            run_ = playLevel(std::filesystem::absolute("game"), "", script, options);
            ended_ = true;
        });
    }
    ~GameOnDisplay()
    {
        while (!ended_ && !askTheGameToQuit(display_))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finish();
    }

    // Waits until the log holds `text` after its `seen`-th occurrence: true
    // once it does, false when the game ended or the deadline passed first.
    bool waitForLog(const std::string& text, size_t seen = 0) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kDisplayPatience;
        while (!ended_ && std::chrono::steady_clock::now() < deadline) {
            if (countOf(testing_support::readFile(log_), text) > seen)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return countOf(testing_support::readFile(log_), text) > seen;
    }

    // Waits for the game to end; its run.
    const GameRun& finish()
    {
        if (game_.joinable())
            game_.join();
        return run_;
    }

private:
    std::string display_;
    std::filesystem::path log_;
    std::atomic<bool> ended_{false};
    GameRun run_;
    std::thread game_;
};

// The id of the game's main window, or "" when none is shown.
inline std::string gameWindowId(const std::string& display)
{
    std::string ids = onDisplay(display, "xdotool search --onlyvisible --name '^Mirthwick' 2>/dev/null");
    std::string id = ids.substr(0, ids.find('\n'));
    return id.find_first_not_of("0123456789") == std::string::npos ? id : "";
}

// The active window's id, as the window manager keeps it.
inline std::string activeWindowId(const std::string& display)
{
    std::string id = onDisplay(display, "xdotool getactivewindow 2>/dev/null");
    return id.substr(0, id.find('\n'));
}

// Waits until the window with this id is the active one; false when the
// deadline passed first.
inline bool waitUntilActive(const std::string& display, const std::string& id)
{
    const auto deadline = std::chrono::steady_clock::now() + kDisplayPatience;
    while (!id.empty() && std::chrono::steady_clock::now() < deadline) {
        if (activeWindowId(display) == id)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace e2e
