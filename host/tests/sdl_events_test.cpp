#include "host/event_source.h"
#include "host/sdl_internal.h"
#include "host/sdl_window.h"
#include "host/tests/dummy_video.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A 320 x 240 window on SDL's dummy driver (unless a driver is given) with
// its event sources, and nothing waiting in them.
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video.started()) << video.error();
        window = host::createWindow("test", {0, 0, 320, 240});
        ASSERT_NE(window, nullptr);
        events = host::openEventSources(window, [] { return 0u; }, [](const std::string&) {});
        host::WinMsg drained;
        while (events->next(drained)) {
        }
    }
    void TearDown() override
    {
        events.reset();
        if (window)
            host::destroyWindow(window);
    }

    host::testing::DummyVideo video;
    void* window = nullptr;
    std::unique_ptr<host::EventSource> events;
};

// A click shorter than a frame reaches the game as a press with the button
// held and a release without it, although both wait in SDL's queue at once.
TEST_F(SdlEvents, AClickShorterThanAFrameIsAPressAndARelease)
{
    // A game frame of 320 x 240 drawn at the window's top-left corner.
    auto& shown = *static_cast<host::Window*>(window);
    shown.frameRect = {0, 0, 320, 240};
    shown.frameWidth = 320;
    shown.frameHeight = 240;
    const Uint32 id = SDL_GetWindowID(shown.sdl);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = id;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = 40;
        event.button.y = 150;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    std::vector<host::WinMsg> seen;
    for (host::WinMsg message; events->next(message);)
        if (message.msg == WM_LBUTTONDOWN || message.msg == WM_LBUTTONUP)
            seen.push_back(message);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(seen[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(seen[1].msg, WM_LBUTTONUP);
    EXPECT_EQ(seen[1].wParam & MK_LBUTTON, 0u);
}

// A size the program gave the window is its own, not the player dragging an
// edge: it reaches the game as a new size only. Any other size is a drag,
// which the game snaps, as it is.
TEST_F(SdlEvents, OnlySizesTheProgramDidNotSetAreDrags)
{
    const Uint32 id = SDL_GetWindowID(static_cast<host::Window*>(window)->sdl);
    auto resized = [&](int width, int height) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        event.window.data1 = width;
        event.window.data2 = height;
        EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<Uint32> seen;
        for (host::WinMsg message; events->next(message);)
            if (message.msg == WM_SIZING || message.msg == WM_SIZE)
                seen.push_back(message.msg);
        return seen;
    };

    // Two sizes set one after the other, reported late: both are the
    // program's; a third, set by nobody, is a drag.
    host::setWindowRect(window, {0, 0, 640, 500});
    host::setWindowRect(window, {0, 0, 1280, 980});
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(resized(640, 500), std::vector<Uint32>{WM_SIZE});
    EXPECT_EQ(resized(1280, 980), std::vector<Uint32>{WM_SIZE});
    EXPECT_EQ(resized(1000, 700), (std::vector<Uint32>{WM_SIZING, WM_SIZE}));
    // Reported once, a size the program set is not its own for ever after.
    EXPECT_EQ(resized(1280, 980), (std::vector<Uint32>{WM_SIZING, WM_SIZE}));
}

}  // namespace
