/*
 * Log lines cross from the logging threads to the main thread through one mutex-guarded queue; the
 * list, the status text and the window are used without a lock and so belong to the main thread.
 * Each spyPump first carries out a splash close asked for elsewhere, then moves the queue into the
 * list, refreshes the pool figures and, if there is a window, runs its commands and repaints when
 * something changed. spyStart has to come first, because lines are dropped while the spy is off,
 * and spyClose stores the placement before it destroys the window.
 */
#include "platform/spy.h"

#include "host/spy_window.h"
#include "platform/caption.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/startup.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A stored spyLeft of this value means no position is known, and spyStart then asks for an
// unplaced window.
constexpr i32 kNoPosition = static_cast<i32>(0x90000000);
constexpr u32 kStatusMilliseconds = 250;
constexpr u32 kWindowTextColour = 0x000000;

// Lines handed over by any thread, taken by the main thread.
std::mutex queueMutex;
std::deque<std::string> queuedLines;  // the newest kSpyMaxLines: more would never show
std::atomic<bool> spyOn{false};

// The main thread's side.
std::deque<std::string> spyLines;
u32 spyInserted = 0;
std::unique_ptr<host::SpyWindow> spyWindow;
std::string spyStatus;
u32 shownPoolSize = 0xFFFFFFFF, shownFree = 0xFFFFFFFF;
u32 lastStatusTime = 0;
bool spyChanged = false;

std::atomic<bool> splashShown{false};
std::atomic<bool> splashHideAsked{false};
std::thread::id splashThread;

// Swaps the red and blue bytes of a COLORREF, which keeps red lowest: 0xCC0000 becomes 0x0000CC.
u32 toPixel(u32 colorref)
{
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

void takeQueuedLines()
{
    std::deque<std::string> taken;
    {
        std::lock_guard lock(queueMutex);
        // The swap empties the queue in one step, so logging threads wait only for that and not
        // while the lines are moved into the list.
        taken.swap(queuedLines);
    }
    for (std::string& line : taken) {
        spyLines.push_back(std::move(line));
        ++spyInserted;
    }
    while (spyLines.size() > kSpyMaxLines)
        spyLines.pop_front();
    // The moved-from strings are still elements of taken, so empty() still tells whether any line
    // arrived.
    spyChanged |= !taken.empty();
}

void updateStatus()
{
    u32 now = winGetTimeMs();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF00 to
    // 0x10 is 272, past the 250 limit. An empty status skips the wait, so the first pump after
    // spyStart shows figures at once.
    if (!spyStatus.empty() && now - lastStatusTime < kStatusMilliseconds)
        return;
    lastStatusTime = now;
    u32 pool = memGetPoolSize(), free = memGetFreeTotal();
    if (pool == shownPoolSize && free == shownFree)
        return;
    shownPoolSize = pool;
    shownFree = free;
    char text[64];
    std::snprintf(text, sizeof text, "%uKB (%uKB free)", pool / 1024, free / 1024);
    spyStatus = text;
    spyChanged = true;
}

void paintWindow()
{
    CaptionRequest request;
    request.title = "Spy";
    request.windowWidth = spyWindow->width();
    request.buttonMask = CAPTION_CLOSE | CAPTION_MAXIMIZE | CAPTION_MINIMIZE;
    request.sizable = true;
    CaptionLook look;
    CaptionImage image = winDrawCaptionImage(request, look);
    host::SpyCaption caption;
    if (image.on) {
        caption.pixels = image.half(spyWindow->active());
        caption.bitmapWidth = image.bitmapWidth;
        caption.width = image.captionWidth;
        caption.height = image.captionHeight;
        caption.inset = image.inset;
        caption.buttonWidth = look.buttonWidth - 2;
        i32 width;
        captionButtonRect(image, look, request.buttonMask, CAPTION_CLOSE, &caption.closeX, &width);
        captionButtonRect(image, look, request.buttonMask, CAPTION_MAXIMIZE, &caption.maximizeX, &width);
        captionButtonRect(image, look, request.buttonMask, CAPTION_MINIMIZE, &caption.minimizeX, &width);
        caption.closeX += image.inset;
        caption.maximizeX += image.inset;
        caption.minimizeX += image.inset;
    }
    std::vector<host::SpyLine> lines;
    lines.reserve(spyLines.size());
    for (const std::string& line : spyLines)
        lines.push_back({line, toPixel(spyLineColour(line.c_str()))});
    spyWindow->paint(caption, spyStatus, lines);
}

void serveWindow()
{
    for (host::SpyCommand command : spyWindow->takeCommands()) {
        switch (command) {
        case host::SpyCommand::DumpCore: spyDumpCore(); break;
        case host::SpyCommand::ClearLog: spyClearLog(); break;
        // spyClose destroys spyWindow, so the function must return here; the code below would use
        // a null pointer.
        case host::SpyCommand::Close: spyClose(); return;
        }
    }
    takeQueuedLines();  // the dump's lines show at once
    if (spyChanged || spyWindow->needsPaint())
        paintWindow();
    spyChanged = false;
}

}  // namespace

u32 spyLineColour(const char* line)
{
    static const struct {
        const char* tag;
        u32 colour;
    } kTags[] = {
        {"VID:", 0xCC0000}, {"SPY:", 0xBB00BB}, {"NET:", 0x0000CC},
        {"WIN:", 0x008080}, {"MEM:", 0xA00070}, {"SND:", 0x70A000},
    };
    // The comparison is case-sensitive and covers the start of the line only. A line shorter than
    // four characters ends the comparison at its terminator and gets the default colour.
    for (const auto& tag : kTags)
        if (std::strncmp(line, tag.tag, 4) == 0)
            return tag.colour;
    return kWindowTextColour;
}

SpyRect spyClampToScreen(SpyRect window, SpyRect screen)
{
    // The size is limited before the position, because the right and bottom limits depend on it.
    // On a screen 800 wide starting at 0, a window at 700 with width 300 moves to 500; one 1000
    // wide shrinks to 800 and lands at 0.
    window.width = std::clamp(window.width, 1, std::max(screen.width, 1));
    window.height = std::clamp(window.height, 1, std::max(screen.height, 1));
    window.left = std::clamp(window.left, screen.left, screen.left + screen.width - window.width);
    window.top = std::clamp(window.top, screen.top, screen.top + screen.height - window.height);
    return window;
}

void winShowSplash()
{
    if (!platformHooks.appInfo || !platformHooks.appInfo->splashSwitch)
        return;
    // winHideSplash compares against this thread, since the window may be closed only by the one
    // that showed it.
    splashThread = std::this_thread::get_id();
    host::showSplashWindow(platformHooks.appInfo->splashTitle ? platformHooks.appInfo->splashTitle : "");
    splashShown = true;
}

void winHideSplash()
{
    if (!platformHooks.appInfo || !platformHooks.appInfo->splashSwitch || !splashShown)
        return;
    if (std::this_thread::get_id() != splashThread) {
        splashHideAsked = true;  // windows are the main thread's
        return;
    }
    host::hideSplashWindow();
    splashShown = false;
    // Clearing the request as well keeps the next spyPump from acting on one already served.
    splashHideAsked = false;
}

void spyStart()
{
    if (winUseSpy <= 0 || spyOn)
        return;
    spyLines.clear();
    spyStatus.clear();
    shownPoolSize = shownFree = 0xFFFFFFFF;
    // Set before the window is created, so lines logged during creation are already queued.
    spyOn = true;
    host::ScreenRect rect;
    bool placed = winPlacement.spyLeft != kNoPosition;
    host::ScreenRect screen;
    // The stored place is used only when the screen area is known to check it against; otherwise
    // placed goes back to false and rect stays unset.
    if (placed && host::usableScreenArea(&screen)) {
        SpyRect moved = spyClampToScreen({winPlacement.spyLeft, winPlacement.spyTop, winPlacement.spyWidth,
                                          winPlacement.spyHeight},
                                         {screen.x, screen.y, screen.width, screen.height});
        rect = {moved.left, moved.top, moved.width, moved.height};
    } else {
        placed = false;
    }
    spyWindow = host::SpyWindow::create("Spy", rect, placed);
}

void spyPump()
{
    // Stands before the spyOn test, so a splash close asked for by another thread is carried out
    // even when the spy is off.
    if (splashHideAsked)
        winHideSplash();
    if (!spyOn)
        return;
    takeQueuedLines();
    updateStatus();
    if (spyWindow)
        serveWindow();
}

void spyClose()
{
    // The placement can be read only while the window exists, so this precedes the reset.
    // winShutdown also calls spySavePosition itself, because it writes the settings before it
    // closes the spy.
    spySavePosition();
    spyOn = false;
    spyWindow.reset();
    std::lock_guard lock(queueMutex);
    queuedLines.clear();
}

void spyStop()
{
    if (spyOn)
        spyClose();
}

bool spyIsOpen()
{
    return spyOn;
}

void spySavePosition()
{
    if (!spyWindow)
        return;
    host::ScreenRect rect;
    bool maximized, minimized;
    spyWindow->placement(&rect, &maximized, &minimized);
    winPlacement.spyState = (maximized ? 1u : 0u) | (minimized ? 2u : 0u);
    // A maximized or minimized window leaves the stored rectangle alone, so the last normal size
    // and place survive.
    if (!maximized && !minimized) {
        winPlacement.spyLeft = rect.x;
        winPlacement.spyTop = rect.y;
        winPlacement.spyWidth = rect.width;
        winPlacement.spyHeight = rect.height;
    }
}

void spyAddLine(const char* line)
{
    // Tested without the mutex, so logging costs only an atomic read while the spy is off.
    if (!spyOn.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(queueMutex);
    queuedLines.emplace_back(line);
    if (queuedLines.size() > kSpyMaxLines)
        queuedLines.pop_front();
}

void spyDumpCore()
{
    memDump();
}

void spyClearLog()
{
    // Lines still queued are taken first so that they are cleared too; otherwise they would appear
    // at the next pump. They still count in spyInserted.
    takeQueuedLines();
    spyLines.clear();
    spyChanged = true;
}

u32 spyLineCount()
{
    return static_cast<u32>(spyLines.size());
}

std::string spyLine(u32 index)
{
    // Index 0 is the oldest line kept, and an index past the end gives an empty string.
    return index < spyLines.size() ? spyLines[index] : std::string();
}

u32 spyInsertedCount()
{
    return spyInserted;
}

std::string spyStatusText()
{
    return spyStatus;
}
