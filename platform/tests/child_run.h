// Helpers for tests that run start-up code in a child process: a temporary
// home for the settings, the log and the lock, a test application record,
// and a way to hand values back to the parent as "@name=value" lines.
#pragma once

#include "platform/startup.h"
#include "tests/support/testing.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace platform_tests {

inline MenuItem kTestMenu[] = {{0x11, 0, 0, nullptr, nullptr, 0}};

inline const AppInfo kTestAppInfo = {
    "Mirthwick", "1.13  ", "1.13  ", "[Levelname[.lvl]]", 1, 0xE00000, "Dunmorrow Interactive", "Jubilorum",
    "1.0.0", 1, "Loading Jubilorum", "Mirthwick", "Mirthwick.log", 1,
    "You must have a web browser installed to view HTML pages", kTestMenu,
};

inline const char* const kSystemKey = "Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\System";

// A home for one or more child runs: settings under config/, the program's
// files (the log) in data/mirthwick, which is also the child's current folder.
class ChildHome {
public:
    ChildHome()
    {
        std::filesystem::create_directories(dataFolder());
        std::filesystem::create_directories(dir_ / "runtime");
    }
    std::filesystem::path settingsFile() const { return dir_ / "config" / "mirthwick" / "user.settings"; }
    std::filesystem::path machineFile() const { return dir_ / "config" / "mirthwick" / "machine.settings"; }
    std::filesystem::path dataFolder() const { return dir_ / "data" / "mirthwick"; }
    std::filesystem::path runtimeFolder() const { return dir_ / "runtime"; }

    // In the child: point the environment here and use the test record. The
    // child's window and sound go to SDL's dummy drivers unless the run names
    // others, so that it needs no display or sound device.
    void enter() const
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("HOME", dir_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
        std::filesystem::current_path(dataFolder());
        platformHooks.appInfo = &kTestAppInfo;
    }

private:
    testing_support::TempDir dir_;
};

// In the child: one value for the parent.
inline void report(const char* name, const std::string& value)
{
    std::printf("@%s=%s\n", name, value.c_str());
    std::fflush(stdout);
}

inline void report(const char* name, long long value)
{
    report(name, std::to_string(value));
}

// In the parent: the values a child reported (the last one of each name).
inline std::map<std::string, std::string> reported(const std::string& output)
{
    std::map<std::string, std::string> values;
    size_t pos = 0;
    while ((pos = output.find('@', pos)) != std::string::npos) {
        if (pos > 0 && output[pos - 1] != '\n') {
            ++pos;
            continue;
        }
        size_t eq = output.find('=', pos);
        size_t end = output.find('\n', pos);
        if (eq == std::string::npos || end == std::string::npos || eq > end)
            break;
        values[output.substr(pos + 1, eq - pos - 1)] = output.substr(eq + 1, end - eq - 1);
        pos = end;
    }
    return values;
}

}  // namespace platform_tests
