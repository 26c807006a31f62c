#include "host/launch_settings.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace host {

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

std::optional<LaunchSettings> readLaunchSettings()
{
    const std::string mode = env("MIRTHWICK_LOBBY");
    if (mode != "host" && mode != "join")
        return std::nullopt;
    LaunchSettings s;
    s.createSession = mode == "host";
    s.sessionName = env("MIRTHWICK_SESSION");
    s.address = env("MIRTHWICK_ADDRESS");
    s.playerName = env("MIRTHWICK_PLAYER");
    return s;
}

std::string userName()
{
    passwd record;
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &record, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "";
}

std::string playerName()
{
    const std::string given = env("MIRTHWICK_PLAYER");
    return given.empty() ? userName() : given;
}

bool openUrl(std::string_view url)
{
    const bool web = startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://");
    if (!web || url.size() > 2048)
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 32 || c == 127)
            return false;
    std::string program = "xdg-open";
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open hands the address to the browser and ends, at once when it
    // finds none (its code is then not 0). One that is still at work after a
    // while has found a browser, which may keep it; its exit is then
    // collected in the background, so that it leaves nothing behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace host
