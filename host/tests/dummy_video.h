// SDL's video for a test, on the dummy driver unless the run names a driver,
// from construction to destruction.
#pragma once

#include "host/sdl_window.h"

#include <cstdlib>

namespace host::testing {

class DummyVideo {
public:
    DummyVideo()
    {
        driverGiven_ = std::getenv("SDL_VIDEODRIVER") != nullptr;
        if (!driverGiven_)
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        started_ = videoStart(&error_);
    }
    ~DummyVideo()
    {
        if (started_)
            videoStop();
        if (!driverGiven_)
            unsetenv("SDL_VIDEODRIVER");
    }
    DummyVideo(const DummyVideo&) = delete;
    DummyVideo& operator=(const DummyVideo&) = delete;

    bool started() const { return started_; }
    // Why it did not start.
    const char* error() const { return error_ ? error_ : ""; }

private:
    bool driverGiven_ = false;
    bool started_ = false;
    const char* error_ = nullptr;
};

}  // namespace host::testing
