#include "host/event_source.h"
#include "host/sdl_internal.h"
#include "host/sdl_window.h"
#include "host/tests/dummy_video.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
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

// Pushes an event of the test's window as SDL queues it.
void pushWindowEvent(void* window, Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(static_cast<host::Window*>(window)->sdl);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// What a change of the window tells the game, and whether the next present
// sends the whole picture: the display lost what it showed, and sending only
// the rows of the frame that changed would leave the rest black or old. A
// new size is also painted again at once, since a paused level draws no new
// frame that would.
TEST_F(SdlEvents, AChangeOfTheWindowPaintsAgainAndTheNextPresentSendsAll)
{
    auto& shown = *static_cast<host::Window*>(window);
    struct Case {
        const char* what;
        Uint8 kind;
        std::vector<Uint32> messages;  // of WM_SIZE and WM_PAINT
    };
    const Case cases[] = {
        {"a new size", SDL_WINDOWEVENT_SIZE_CHANGED, {WM_SIZE, WM_PAINT}},
        {"a move", SDL_WINDOWEVENT_MOVED, {}},
        {"an expose", SDL_WINDOWEVENT_EXPOSED, {WM_PAINT}},
        {"shown", SDL_WINDOWEVENT_SHOWN, {}},
        {"maximised", SDL_WINDOWEVENT_MAXIMIZED, {}},
        {"restored", SDL_WINDOWEVENT_RESTORED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.surfaceWhole = true;  // the last present sent everything
        pushWindowEvent(window, c.kind, 400, 300);
        std::vector<Uint32> seen;
        for (host::WinMsg message; events->next(message);)
            if (message.msg == WM_SIZE || message.msg == WM_PAINT)
                seen.push_back(message.msg);
        EXPECT_EQ(seen, c.messages);
        EXPECT_FALSE(shown.surfaceWhole) << "the next present sends only the changed rows";
    }
}

// The messages of the focus, in order, among those the source gives.
std::vector<host::WinMsg> focusAndClicks(host::EventSource& events)
{
    std::vector<host::WinMsg> seen;
    for (host::WinMsg message; events.next(message);)
        if (message.msg == WM_ACTIVATEAPP || message.msg == WM_SETFOCUS || message.msg == WM_KILLFOCUS ||
            message.msg == WM_LBUTTONDOWN)
            seen.push_back(message);
    return seen;
}

// A window that lost the focus and whose gain never comes as an event (the
// window manager's change passed over, or taken by a wait): the player's
// click inside it gives the game the focus back before the click itself,
// and a click while it has the focus changes nothing.
TEST_F(SdlEvents, AClickInsideTheWindowIsTheFocus)
{
    auto& shown = *static_cast<host::Window*>(window);
    shown.frameRect = {0, 0, 320, 240};
    shown.frameWidth = 320;
    shown.frameHeight = 240;
    auto click = [&] {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(shown.sdl);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.x = 40;
        event.button.y = 150;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    auto messages = [](const std::vector<host::WinMsg>& seen) {
        std::vector<std::pair<Uint32, std::uintptr_t>> kinds;
        for (const host::WinMsg& m : seen)
            kinds.emplace_back(m.msg, m.msg == WM_ACTIVATEAPP ? m.wParam : 0);
        return kinds;
    };
    using Seen = std::vector<std::pair<Uint32, std::uintptr_t>>;

    click();
    EXPECT_EQ(messages(focusAndClicks(*events)), (Seen{{WM_LBUTTONDOWN, 0}})) << "the game starts active";
    pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(messages(focusAndClicks(*events)), (Seen{{WM_KILLFOCUS, 0}, {WM_ACTIVATEAPP, 0}}));
    EXPECT_EQ(messages(focusAndClicks(*events)), Seen{}) << "a window without the focus is told nothing more";
    click();
    EXPECT_EQ(messages(focusAndClicks(*events)),
              (Seen{{WM_ACTIVATEAPP, 1}, {WM_SETFOCUS, 0}, {WM_LBUTTONDOWN, 0}}));
    click();
    EXPECT_EQ(messages(focusAndClicks(*events)), (Seen{{WM_LBUTTONDOWN, 0}}));
}

}  // namespace
