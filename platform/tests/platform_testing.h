// Helpers of the platform tests: an application record and a log that goes
// to a file the test reads back.
#pragma once

#include "platform/file.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "platform/window.h"
#include "tests/support/testing.h"

#include <cstdlib>
#include <string>
#include <vector>

// Sets a record named "Mirthwick" with the given pool size as the program's.
inline void useTestAppInfo(u32 poolSize = 0)
{
    static AppInfo info;
    info = {};
    info.name = "Mirthwick";
    info.version = "1.13  ";
    info.poolSize = poolSize;
    platformHooks.appInfo = &info;
}

// A hidden main window on the dummy video driver, and the processor's
// features, so that real video modes can be set. False when the window
// cannot be made. It changes the platform's global state: tests call it in
// a child process or set the state up themselves.
inline bool openHeadlessDisplay()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    cpuDetect();
    winRegisterClasses();
    winGetFrameSize();
    if (!winCreateMainWindow())
        return false;
    vidInit();
    return true;
}

// Logs into a file of a temporary folder from construction until text().
class LogCapture {
public:
    LogCapture() : path_((dir_ / "test.log").string()) { logSetFile(fileCreate(path_.c_str())); }
    ~LogCapture() { logSetFile(nullptr); }

    const std::string& path() const { return path_; }

    // Closes the log and returns all it holds.
    std::string text()
    {
        logSetFile(nullptr);
        return testing_support::readFile(path_);
    }

    // The lines, without their CR LF.
    std::vector<std::string> lines()
    {
        std::vector<std::string> result;
        std::string all = text();
        for (size_t start = 0; start < all.size();) {
            size_t end = all.find("\r\n", start);
            if (end == std::string::npos)
                end = all.size();
            result.push_back(all.substr(start, end - start));
            start = end + 2;
        }
        return result;
    }

private:
    testing_support::TempDir dir_;  // before path_, which is made from it
    std::string path_;
};
