// What a launcher tells the game about the network session to take part in,
// in place of the system lobby that started the original: create or join,
// the session's name, where to look for it and the player's name, from the
// environment (MIRTHWICK_LOBBY = "host" or "join", MIRTHWICK_SESSION,
// MIRTHWICK_ADDRESS = "host[:port]", MIRTHWICK_PLAYER). Nothing when
// MIRTHWICK_LOBBY is not set: the program was not launched into a session.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

struct LaunchSettings {
    bool createSession = false;
    std::string sessionName;  // empty: any session (joining) or "testsession" (hosting)
    std::string address;      // empty: search by broadcast
    std::string playerName;   // empty: the user's name
};

std::optional<LaunchSettings> readLaunchSettings();

// The user's login name, or "" when it cannot be had.
std::string userName();

// The player's name: the one a launcher gives (MIRTHWICK_PLAYER), with or
// without the rest of the launch settings, else the login name; "" when
// neither can be had.
std::string playerName();

// Opens an http or https address in the user's browser with xdg-open, run
// directly with the address as its one argument (no shell). False for any
// other address, when xdg-open cannot be started, and when it fails (no
// browser to open the page in); waits a few seconds at most for it to end.
bool openUrl(std::string_view url);

}  // namespace host
