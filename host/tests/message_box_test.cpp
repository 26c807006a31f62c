/*
 * Runs message boxes on SDL's dummy video driver while a test acts as the player. Once a box is
 * up, host::messageBoxShown calls onShown with its window id, and onShown runs playerAtTheBox,
 * which pushes events into SDL's queue for the box to read. answered() runs one box to its end
 * under a watchdog thread, and what is left in the queue afterwards is what the game would get.
 * The fixture provides the main window and an empty queue, and it takes the hook away again. The
 * layout tests open no window and check computed positions.
 */
#include "host/sdl_internal.h"
#include "host/sdl_message_box.h"
#include "host/sdl_window.h"
#include "host/tests/dummy_video.h"
#include "host/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::DialogRequest;
using host::MessageBoxLayout;

// The close answer, 7, differs from the buttons' indices 0 and 1, so an answer shows whether a
// button was chosen or the box was merely closed.
DialogRequest question()
{
    DialogRequest request;
    request.title = "Question";
    request.text = "Keep going?";
    request.buttons = {"&Retry", "&Cancel"};
    request.closeResult = 7;
    return request;
}

// What the player does once the box is up, given its window's id.
std::function<void(Uint32)> playerAtTheBox;
// Atomic because the box's thread writes it while the watchdog in answered() may read it.
std::atomic<Uint32> boxShown{0};

void onShown(unsigned id)
{
    // Stored before the player acts, so the watchdog has an id to close even if the player's
    // events achieve nothing.
    boxShown = id;
    if (playerAtTheBox)
        playerAtTheBox(id);
}

// Makes a press with no release after it; the box has to act on the press alone.
SDL_Event keyEvent(Uint32 window, SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event windowEvent(Uint32 window, Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = what;
    return event;
}

// The position is relative to the window, as the button positions in a layout are.
SDL_Event clickEvent(Uint32 window, bool down, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Adds the event to the queue directly, past the event filter that SDL_PushEvent would ask, and
// SDL returns the number added. The ASSERT leaves just this function, so the caller goes on after
// a failure.
void push(SDL_Event event)
{
    ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
}

// Runs the box as the game does, with a deadline: a box still up two minutes
// on (one that missed what should have closed it) fails the test and is
// closed by its own close button, so that the test ends.
std::optional<int> answered(const DialogRequest& request)
{
    // Forgets the box before this one, so that the watchdog does not send its close to an old id.
    boxShown = 0;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool overdue = false;
    std::thread watchdog([&] {
        std::unique_lock held(lock);
        // The condition covers a box that ended before this wait began, as well as wake-ups
        // without a cause.
        if (ended.wait_for(held, std::chrono::minutes(2), [&] { return done; }))
            return;
        overdue = true;
        // Repeated every 100 ms, because a single close could come before the box has an id or be
        // missed as the first events were. The lock is given up during each wait, so the other
        // thread can still set the flag.
        while (!ended.wait_for(held, std::chrono::milliseconds(100), [&] { return done; })) {
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.windowID = boxShown;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&close);
        }
    });
    // The box runs on the calling thread; the watchdog touches it only through SDL's event queue,
    // which takes events from other threads.
    const std::optional<int> answer = host::runMessageBox(request);
    {
        // Without the lock, the flag could be set between the watchdog's check and its wait. The
        // notification would then be lost and the thread would sleep out its two minutes.
        const std::lock_guard held(lock);
        done = true;
    }
    ended.notify_all();
    // After the join the watchdog's writes are visible here, so the flag it sets can be read
    // without the lock.
    watchdog.join();
    EXPECT_FALSE(overdue) << "the box was still up two minutes on";
    return answer;
}

// The game's main window on SDL's dummy driver (unless a driver is given),
// behind the boxes, with nothing waiting in the queue.
class MessageBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test's body but not TearDown, which is why the window is
        // checked for null there.
        ASSERT_TRUE(video.started()) << video.error();
        window = host::createWindow("main", {0, 0, 320, 240});
        ASSERT_NE(window, nullptr);
        host::showWindow(window, true);
        mainId = SDL_GetWindowID(host::asWindow(window)->sdl);
        // Creating and showing the window raises events of its own. They are pumped into the queue
        // first and then flushed, or they would count as left over by the box.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        host::messageBoxShown = onShown;
    }
    void TearDown() override
    {
        host::messageBoxShown = nullptr;
        // The function may hold references to local variables of the test, which are gone by now.
        playerAtTheBox = nullptr;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (window)
            host::destroyWindow(window);
    }

    // What waits in the queue for the game after the box, by type.
    static std::vector<SDL_Event> waiting()
    {
        std::vector<SDL_Event> events(64);
        // Peeking leaves the events in the queue. At most 64 are looked at, and an error, reported
        // as -1, gives an empty list.
        const int count = SDL_PeepEvents(events.data(), 64, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        events.resize(static_cast<size_t>(std::max(count, 0)));
        return events;
    }

    // The events, for a message.
    std::string described(const std::vector<SDL_Event>& events) const
    {
        std::string text;
        for (const SDL_Event& e : events)
            text += " type " + std::to_string(e.type) +
                    (e.type == SDL_WINDOWEVENT ? " window " + std::to_string(e.window.windowID) + " event " +
                                                     std::to_string(e.window.event)
                                               : "");
        return text + " (main window " + std::to_string(mainId) + ")";
    }

    // A member, so it is destroyed after TearDown has run and the window goes before the video
    // driver does.
    host::testing::DummyVideo video;
    void* window = nullptr;
    Uint32 mainId = 0;
};

TEST_F(MessageBox, KeysAndClicksChooseAButtonAndClosingGivesTheCloseAnswer)
{
    // The box lays out the same request, so the buttons found here are where the clicks below must
    // land.
    const MessageBoxLayout layout = host::layOutMessageBox(question());
    ASSERT_EQ(layout.buttons.size(), 2u);
    const MessageBoxLayout::Button& cancel = layout.buttons[1];
    // The first button has the focus at the start. Right moves from 0 to 1, Tab twice goes 0, 1
    // and round to 0, and Shift+Tab goes backwards from 0 round to 1.
    const struct {
        const char* what;
        std::function<std::vector<SDL_Event>(Uint32)> player;
        int answer;
    } cases[] = {
        {"Return", [](Uint32 box) { return std::vector{keyEvent(box, SDLK_RETURN)}; }, 0},
        {"Space", [](Uint32 box) { return std::vector{keyEvent(box, SDLK_SPACE)}; }, 0},
        {"Right, Return", [](Uint32 box) { return std::vector{keyEvent(box, SDLK_RIGHT), keyEvent(box, SDLK_RETURN)}; },
         1},
        {"Tab twice, Return",
         [](Uint32 box) {
             return std::vector{keyEvent(box, SDLK_TAB), keyEvent(box, SDLK_TAB), keyEvent(box, SDLK_RETURN)};
         },
         0},
        {"Shift+Tab, Return",
         [](Uint32 box) { return std::vector{keyEvent(box, SDLK_TAB, KMOD_LSHIFT), keyEvent(box, SDLK_KP_ENTER)}; }, 1},
        {"Escape", [](Uint32 box) { return std::vector{keyEvent(box, SDLK_ESCAPE)}; }, 7},
        {"the box closed", [](Uint32 box) { return std::vector{windowEvent(box, SDL_WINDOWEVENT_CLOSE)}; }, 7},
        {"a click on Cancel",
         [&](Uint32 box) {
             const int x = cancel.x + cancel.w / 2, y = cancel.y + cancel.h / 2;
             return std::vector{clickEvent(box, true, x, y), clickEvent(box, false, x, y)};
         },
         1},
        {"a press on Cancel let go beside it, then Escape",
         [&](Uint32 box) {
             // A click counts only if it ends on the button it began on. Had the release 20 beyond
             // the edge chosen Cancel, the answer would be 1 and not the 7 of Escape.
             return std::vector{clickEvent(box, true, cancel.x + 2, cancel.y + 2),
                                clickEvent(box, false, cancel.x + cancel.w + 20, cancel.y + 2),
                                keyEvent(box, SDLK_ESCAPE)};
         },
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        playerAtTheBox = [&](Uint32 box) {
            shown = true;
            for (const SDL_Event& event : c.player(box))
                push(event);
        };
        EXPECT_EQ(answered(question()), c.answer);
        // Shows that a box was really put up, as a close answer can also come without one.
        EXPECT_TRUE(shown);
        EXPECT_TRUE(waiting().empty()) << "the box's own events are its own:" << described(waiting());
    }
}

// A request to end the program while the box is up (SIGTERM, or the main
// window closed) closes it with its close answer and stays queued for the
// game, and no box stands in its way afterwards.
TEST_F(MessageBox, AnEndAskedForClosesTheBoxAndWaitsForTheGame)
{
    for (bool signalled : {true, false}) {
        SCOPED_TRACE(signalled ? "SIGTERM" : "the main window closed");
        SDL_Event end{};
        if (signalled)
            end.type = SDL_QUIT;
        else
            end = windowEvent(mainId, SDL_WINDOWEVENT_CLOSE);
        // The event is copied at each push, so the original can be compared with what is left.
        playerAtTheBox = [&](Uint32) { push(end); };
        EXPECT_EQ(answered(question()), 7);

        std::vector<SDL_Event> left = waiting();
        // The box has to notice the event without using it up.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].type, end.type);
        bool shown = false;
        playerAtTheBox = [&](Uint32 box) {
            shown = true;
            push(keyEvent(box, SDLK_RETURN));
        };
        // The end still waits in the queue, so the close answer comes at once. Had the box gone
        // up, Return would have answered 0.
        EXPECT_EQ(answered(question()), 7);
        EXPECT_FALSE(shown) << "a second box was put up after the end was asked for";
        // Otherwise the first case's end would also keep the second case's box from showing.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

// The player's input to the main window while the box is up goes nowhere;
// what the desktop tells the main window (focus, size) reaches the game
// afterwards, in its order.
TEST_F(MessageBox, OnlyTheDesktopsNewsOfTheMainWindowWaitsForTheGame)
{
    // Five events go in: the key and the click for the main window are dropped, Return is used up
    // by the box, and the two window events remain.
    playerAtTheBox = [&](Uint32 box) {
        push(windowEvent(mainId, SDL_WINDOWEVENT_FOCUS_LOST));
        push(keyEvent(mainId, SDLK_a));
        push(clickEvent(mainId, true, 10, 10));
        SDL_Event sized = windowEvent(mainId, SDL_WINDOWEVENT_SIZE_CHANGED);
        sized.window.data1 = 320;
        sized.window.data2 = 240;
        push(sized);
        push(keyEvent(box, SDLK_RETURN));
    };
    EXPECT_EQ(answered(question()), 0);
    std::vector<SDL_Event> left = waiting();
    ASSERT_EQ(left.size(), 2u) << described(left);
    EXPECT_EQ(left[0].type, SDL_WINDOWEVENT);
    EXPECT_EQ(left[0].window.event, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(left[1].window.event, SDL_WINDOWEVENT_SIZE_CHANGED);
}

TEST(MessageBoxLayout, LongTextWrapsAndTheRowsOfATableLineUp)
{
    // Line breaks and columns depend on measured text, so without a font there is nothing to
    // check.
    if (!host::textAvailable())
        GTEST_SKIP() << "no font to measure text with";
    DialogRequest request;
    request.title = "Command-Line Options";
    std::string longLine;
    for (int i = 0; i < 40; ++i)
        longLine += "word" + std::to_string(i) + " ";
    // In both rows the second column starts after 22 characters, but spaces do not line up in a
    // proportional font, so that column has to become a line piece with its own x. The last word
    // has no space to break at and must be split inside.
    request.text = "Options:\n-Log [=<filename>]    Write a log file to disk\n-Safe                 Start in safe mode\n\n" +
                   longLine + "\n/" + std::string(200, 'x');
    request.buttons = {"OK"};
    const MessageBoxLayout layout = host::layOutMessageBox(request);

    // If a row's text is not found, its value stays -1 and fails the width check below, so two
    // missing columns cannot pass as equal.
    int logColumn = -1, safeColumn = -1;
    for (const MessageBoxLayout::Line& line : layout.lines) {
        EXPECT_LE(line.x + host::textWidth(line.text, 12), layout.width - 8) << line.text;
        if (line.text == "Write a log file to disk")
            logColumn = line.x;
        if (line.text == "Start in safe mode")
            safeColumn = line.x;
    }
    EXPECT_GT(logColumn, host::textWidth("-Log [=<filename>]", 12));
    EXPECT_EQ(logColumn, safeColumn);
    // Unbroken, the text would give at most eight pieces: the heading, two for each of the two
    // rows, the empty line, the long line and the long word.
    EXPECT_GT(layout.lines.size(), 8u) << "the long line and the long word are broken";

    ASSERT_EQ(layout.buttons.size(), 1u);
    const MessageBoxLayout::Button& ok = layout.buttons[0];
    EXPECT_EQ(ok.text, "OK");
    EXPECT_GT(ok.y, layout.lines.back().y);
    EXPECT_LE(ok.y + ok.h, layout.height);
    // With equal space on both sides, x = width - x - w, so 2x + w is the width; the 1 allows for
    // halving an odd remainder.
    EXPECT_NEAR(ok.x * 2 + ok.w, layout.width, 1) << "centred";
}

TEST(MessageBoxLayout, ButtonsStandSideBySideInsideTheBoxWithoutTheirKeyMarks)
{
    DialogRequest request = question();
    request.buttons = {"&Quit", "Save && Quit", "A much longer text on a button"};
    const MessageBoxLayout layout = host::layOutMessageBox(request);
    ASSERT_EQ(layout.buttons.size(), 3u);
    EXPECT_EQ(layout.buttons[0].text, "Quit");
    // A single & marks a key and disappears; a doubled one stands for the character itself.
    EXPECT_EQ(layout.buttons[1].text, "Save & Quit");
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const MessageBoxLayout::Button& b = layout.buttons[i];
        EXPECT_GE(b.x, 0);
        EXPECT_LE(b.x + b.w, layout.width);
        if (i > 0) {
            // Strictly greater, so neighbouring buttons have a gap and do not merely avoid
            // overlapping.
            EXPECT_GT(b.x, layout.buttons[i - 1].x + layout.buttons[i - 1].w);
        }
    }
}

}  // namespace
