// What runs that restart the game share: a data and a settings folder kept
// from run to run, the script lines a player's keys and clicks make, and
// checks of the files the game leaves in the user's folders.
#pragma once

#include "tests/e2e/game_run.h"

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A key pressed at a time (ms) and let go 50 ms later.
inline std::string press(int at, const std::string& key)
{
    return std::to_string(at) + " keydown " + key + "\n" + std::to_string(at + 50) + " keyup " + key + "\n";
}

// The left button clicked at (x, y).
inline std::string click(int at, int x, int y)
{
    return std::to_string(at) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(at + 100) + " button 1 down\n" + std::to_string(at + 150) + " button 1 up\n";
}

inline std::string shot(int at, const std::filesystem::path& file)
{
    return std::to_string(at) + " shot " + file.string() + "\n";
}

// The lines that follow wait for a log line holding `text`.
inline std::string after(const std::string& text) { return "after " + text + "\n"; }

// The line of a value in a settings file, or "" when there is none.
inline std::string settingLine(const std::string& text, const std::string& name)
{
    const size_t at = text.find("\"" + name + "\"");
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// The ways from the main menu (with its first item chosen) to the load
// screen and to the options menu, and from play to the save screen: Esc at
// `at`, then Save in the game menu, whose name edit then has the focus.
inline const std::string kMainMenuToLoadScreen =
    press(600, "Down") + press(800, "Down") + press(1000, "Return") + after("GUI: showing CLoadGameScr");
inline const std::string kMainMenuToOptions = press(600, "Down") + press(800, "Down") + press(1000, "Down") +
                                              press(1200, "Return") + after("GUI: showing COptionsMenu");
inline std::string playToSaveScreen(int at)
{
    return press(at, "Escape") + after("GUI: showing CGameMenu") + press(500, "Down") + press(700, "Down") +
           press(900, "Return") + after("GUI: showing CLoadGameScr");
}

// A player's data and settings folders, kept over several runs of the game.
class UserFolders {
public:
    PlayOptions options() const
    {
        PlayOptions options;
        options.arguments = {"-NOINTRO"};
        options.dataHome = data_.path();
        options.configHome = config_.path();
        return options;
    }
    std::filesystem::path file(const std::string& name) const { return data_ / "mirthwick" / name; }
    std::filesystem::path settings() const { return config_ / "mirthwick" / "user.settings"; }
    std::filesystem::path shot(const std::string& name) const { return shots_ / name; }

    // The temporary files of writes that never finished, in both folders.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        for (const std::filesystem::path& root : {data_.path(), config_.path()})
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
                if (entry.path().extension() == ".tmp")
                    found.push_back(entry.path().string());
        return found;
    }

private:
    testing_support::TempDir data_, config_, shots_;
};

// The pixels of the deck and what stands on it in the first level, where
// the player and the objects near him show.
inline int deckChanges(const Shot& a, const Shot& b)
{
    return differingIn(a, b, 0, 250, Shot::kWidth, 330);
}

}  // namespace e2e
