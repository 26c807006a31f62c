// A headless main window for the tests of the window and video modules.
#pragma once

#include "host/event_source.h"
#include "platform/audio_kit.h"
#include "host/sdl_present.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/tests/saved_settings.h"
#include "platform/video.h"
#include "platform/video_internal.h"
#include "platform/window.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Each test runs in its own process under CTest, but the fixture also
// leaves the globals as it found them when the whole program runs at once.
class HeadlessWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        unsetenv("MIRTHWICK_INPUT_SCRIPT");
        vidForgetDisplayModes();
        vidUseDDraw = -1;
        vidSettings = VidSettings{};
        winFreeScale = 0;
        winSnapCount = 0;
        winQuitFlag = 0;
        winAppState = 0;
        winRegisterClasses();
        winReadIdleTimeouts();
        winGetFrameSize();
        ASSERT_TRUE(winCreateMainWindow());
        vidInit();
        auto source = std::make_unique<host::ListEventSource>();
        events = source.get();
        winSetEventSource(std::move(source));
        winInstallKeyboardHook();
        winClearMouseEvents();
        host::setFrameCapture(true);
    }
    void TearDown() override
    {
        vidShutdown();
        // A mode switch opened the sound output: its device thread would
        // otherwise outlive the test (and hang a child forked after it).
        audCloseOutput();
        sndOutputOpen = 0;
        vidCurrentMode.kind = 255;
        winDestroyMainWindow();
        host::setFrameCapture(false);
    }
    void send(u32 msg, uintptr_t wParam = 0, intptr_t lParam = 0) { events->push(host::WinMsg{msg, wParam, lParam}); }
    void pump() { winUpdate(); }

    host::ListEventSource* events = nullptr;

private:
    // Outlives SetUp and TearDown: what they and the test change comes back.
    SavedPlatformSettings saved_;
    testing_support::ScopedOverride<int (*)(VidMode*, int)> keepModes_{vidQueryDisplayModes};
};

inline VidMode modeRequest(u32 width, u32 height, u8 bpp, u8 kind, u8 access = VAM_SIMPLE)
{
    VidMode mode{};
    mode.width = width;
    mode.height = height;
    mode.bpp = bpp;
    mode.kind = kind;
    mode.access = access;
    return mode;
}
