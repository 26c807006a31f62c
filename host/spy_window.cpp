/*
 * Draws a borderless log window in software and turns its input into commands. SpyWindow::create
 * opens the window and gives SDL two callbacks: hitTest, which says where the window can be
 * dragged and sized, and watchEvents, which passes events to handle. handle queues commands for
 * takeCommands and keeps the scroll position; paint draws a whole frame and records the caption
 * and button positions that later clicks are tested against. A separate splash window is shown and
 * hidden by two free functions.
 */
#include "host/spy_window.h"

#include "host/own_look.h"
#include "host/sdl_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace host {

namespace {

constexpr int kLineHeight = 14;
constexpr int kTextPixels = 11;
constexpr int kEdge = 4;           // of the window, where it can be sized
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 22;
constexpr std::uint32_t kWindowColour = 0xFFFFFF;

// SDL counts the starts of a subsystem, so each successful call needs its own SDL_QuitSubSystem.
int initVideo()
{
    useNativeWindowSurfaces();
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

SDL_HitTestResult hitTest(SDL_Window* window, const SDL_Point* point, void* data)
{
    // Points at the window's caption_ member, so the areas tested are those of the last paint.
    const auto* caption = static_cast<const SpyCaption*>(data);
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    // At a width of 480 the right edge takes x from 476 to 479. The corners are tested before the
    // plain edges, which would otherwise claim them.
    bool left = point->x < kEdge, right = point->x >= w - kEdge, top = point->y < kEdge, bottom = point->y >= h - kEdge;
    if (top && left) return SDL_HITTEST_RESIZE_TOPLEFT;
    if (top && right) return SDL_HITTEST_RESIZE_TOPRIGHT;
    if (bottom && left) return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    if (bottom && right) return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    if (top) return SDL_HITTEST_RESIZE_TOP;
    if (bottom) return SDL_HITTEST_RESIZE_BOTTOM;
    if (left) return SDL_HITTEST_RESIZE_LEFT;
    if (right) return SDL_HITTEST_RESIZE_RIGHT;
    // The drag area stops where the minimize button starts; 0 stands for no such button, and the
    // area then runs to the window's right side.
    int buttonsFrom = caption->minimizeX ? caption->minimizeX : w;
    if (point->y >= caption->inset && point->y < caption->inset + caption->height && point->x < buttonsFrom)
        return SDL_HITTEST_DRAGGABLE;
    // Leaves the press an ordinary click that reaches handle, which is what the buttons need.
    return SDL_HITTEST_NORMAL;
}

SDL_Window* splash = nullptr;

}  // namespace

bool windowsCanShow()
{
    // These two drivers start without error but put nothing on a screen, so they are ruled out
    // even when a display is named.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

bool usableScreenArea(ScreenRect* area)
{
    if (!windowsCanShow() || initVideo() != 0)
        return false;
    SDL_Rect bounds;
    bool ok = SDL_GetDisplayUsableBounds(0, &bounds) == 0;
    // Undoes only the start made above; a window that is open elsewhere keeps the video subsystem
    // running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (ok)
        *area = {bounds.x, bounds.y, bounds.w, bounds.h};
    return ok;
}

std::unique_ptr<SpyWindow> SpyWindow::create(const std::string& title, const ScreenRect& rect, bool useRect)
{
    if (!windowsCanShow() || initVideo() != 0)
        return nullptr;
    std::unique_ptr<SpyWindow> spy(new SpyWindow);
    int x = useRect ? rect.x : SDL_WINDOWPOS_CENTERED, y = useRect ? rect.y : SDL_WINDOWPOS_CENTERED;
    int w = useRect ? rect.width : 480, h = useRect ? rect.height : 360;
    // The lower limits also lift a rectangle that is too small or empty: 0 by 0 opens as 160 by
    // 120.
    spy->window_ = SDL_CreateWindow(title.c_str(), x, y, std::max(w, 160), std::max(h, 120),
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE);
    if (!spy->window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(spy->window_, 160, 120);
    spy->id_ = SDL_GetWindowID(spy->window_);
    // SDL keeps plain pointers to the object and its caption_ from here on, so the object must
    // stay at one address and take its event watch back before it goes.
    SDL_SetWindowHitTest(spy->window_, hitTest, &spy->caption_);
    SDL_AddEventWatch(watchEvents, spy.get());
    return spy;
}

SpyWindow::~SpyWindow()
{
    // The watch goes first, so that events raised while the window is destroyed do not reach this
    // object.
    SDL_DelEventWatch(watchEvents, this);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SpyWindow::watchEvents(void* self, SDL_Event* event)
{
    static_cast<SpyWindow*>(self)->handle(*event);
    // SDL ignores the result of an event watch, and the event goes on to the queue as usual.
    return 0;
}

// Runs where the events are pumped, the main thread.
void SpyWindow::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // The watch sees the events of every window in the process, so others are told apart by
        // their ID.
        if (event.window.windowID != id_)
            return;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            commands_.push_back(SpyCommand::Close);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            active_ = true;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            active_ = false;
        // Any event of this window asks for a repaint, which covers sizing and uncovering as well
        // as the change of active_.
        dirty_ = true;
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.windowID == id_) {
            // scroll_ counts lines back from the newest one, three for each wheel step. Only the
            // lower limit is known here; paint applies the upper one.
            scroll_ = std::max(0, scroll_ + 3 * event.wheel.y);
            dirty_ = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.windowID != id_ || event.button.button != SDL_BUTTON_LEFT)
            return;
        int x = event.button.x, y = event.button.y;
        bool inCaption = y >= caption_.inset && y < caption_.inset + caption_.height;
        // A button position of 0 means that the caption has no such button, so it never matches.
        auto onButton = [&](int left) { return left && inCaption && x >= left && x < left + caption_.buttonWidth; };
        if (onButton(caption_.closeX))
            commands_.push_back(SpyCommand::Close);
        else if (onButton(caption_.maximizeX))
            (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) ? SDL_RestoreWindow(window_) : SDL_MaximizeWindow(window_);
        else if (onButton(caption_.minimizeX))
            SDL_MinimizeWindow(window_);
        else if (dumpButton_.contains(x, y))
            commands_.push_back(SpyCommand::DumpCore);
        else if (clearButton_.contains(x, y))
            commands_.push_back(SpyCommand::ClearLog);
        break;
    }
    default:
        break;
    }
}

std::vector<SpyCommand> SpyWindow::takeCommands()
{
    // Leaves an empty list behind, so each command is handed out once.
    return std::exchange(commands_, {});
}

int SpyWindow::width() const
{
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

void SpyWindow::paint(const SpyCaption& caption, const std::string& status, const std::vector<SpyLine>& lines)
{
    // Kept for handle and hitTest, so that clicks are tested against what is on the screen.
    caption_ = caption;
    dirty_ = false;
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    // Fits the frame to the present window size and clears it in one step; everything below draws
    // over the whole of it again.
    frame_.assign(static_cast<size_t>(w) * h, kFaceColour);
    Image32 image{frame_.data(), w, h, w};
    fillRect(image, 0, 0, w, 1, 0xFFFFFF);
    fillRect(image, 0, 0, 1, h, 0xFFFFFF);
    fillRect(image, 0, h - 1, w, 1, 0x000000);
    fillRect(image, w - 1, 0, 1, h, 0x000000);
    for (int row = 0; caption.pixels && row < caption.height; ++row)
        for (int col = 0; col < caption.width && caption.inset + col < w; ++col)
            frame_[(caption.inset + row) * w + caption.inset + col] = caption.pixels[row * caption.bitmapWidth + col];

    int top = caption.inset + caption.height + 6;
    // The last argument is 304 at a width of 480, two pixels short of the Dump Core button, which
    // then starts at 306.
    drawText(image, 8, top + 4 + textAscent(kTextPixels), status, kTextPixels, 0x000000, false, w - 2 * kButtonWidth - 16);
    clearButton_ = {w - kButtonWidth - 8, top, kButtonWidth, kButtonHeight};
    dumpButton_ = {clearButton_.x - kButtonWidth - 6, top, kButtonWidth, kButtonHeight};
    drawPushButton(image, dumpButton_.x, top, kButtonWidth, kButtonHeight, "Dump Core", kTextPixels);
    drawPushButton(image, clearButton_.x, top, kButtonWidth, kButtonHeight, "Clear Log", kTextPixels);

    int listTop = top + kButtonHeight + 6, listLeft = 8, listRight = w - 8, listBottom = h - 8;
    // One pixel larger on each side than the white area drawn next, which leaves a grey frame
    // round the list.
    fillRect(image, listLeft - 1, listTop - 1, listRight - listLeft + 2, listBottom - listTop + 2, 0x808080);
    fillRect(image, listLeft, listTop, listRight - listLeft, listBottom - listTop, kWindowColour);
    int rows = std::max(0, (listBottom - listTop) / kLineHeight);
    int count = static_cast<int>(lines.size());
    // Applies the upper limit once the row count is known: 100 lines in 21 rows allow at most 79.
    // It also pulls the view back when the list got shorter or the window taller.
    scroll_ = std::min(scroll_, std::max(0, count - rows));
    int first = std::max(0, count - rows - scroll_);
    for (int i = 0; i < rows && first + i < count; ++i) {
        const SpyLine& line = lines[first + i];
        int itemTop = listTop + i * kLineHeight;
        drawText(image, listLeft + 4, itemTop + 1 + textAscent(kTextPixels), line.text, kTextPixels, line.colour, false,
                 listRight);
    }

    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return;
    SDL_LockSurface(surface);
    // The surface may differ in size from the frame if the window was sized in between, so the
    // smaller of the two is copied. The conversion turns 0xRRGGBB pixels into the surface's own
    // format.
    SDL_ConvertPixels(std::min(w, surface->w), std::min(h, surface->h), SDL_PIXELFORMAT_RGB888, frame_.data(), w * 4,
                      surface->format->format, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

void SpyWindow::placement(ScreenRect* rect, bool* maximized, bool* minimized) const
{
    Uint32 flags = SDL_GetWindowFlags(window_);
    *maximized = flags & SDL_WINDOW_MAXIMIZED;
    *minimized = flags & SDL_WINDOW_MINIMIZED;
    SDL_GetWindowPosition(window_, &rect->x, &rect->y);
    SDL_GetWindowSize(window_, &rect->width, &rect->height);
}

void showSplashWindow(const std::string& title)
{
    // The order matters: initVideo comes last, so the early returns before it leave no start to
    // undo.
    if (splash || !windowsCanShow() || initVideo() != 0)
        return;
    constexpr int kWidth = 400, kHeight = 150;
    splash = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                              SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (!splash) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    std::vector<std::uint32_t> frame(kWidth * kHeight);
    // The low byte, blue, runs from 40 to 159 across, and the next one, green, from 20 to 79
    // downwards. Both stay below 256, so neither spills into its neighbour.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[y * kWidth + x] = static_cast<std::uint32_t>(40 + 120 * x / kWidth) << 0 |
                                    static_cast<std::uint32_t>(20 + 60 * y / kHeight) << 8;
    Image32 image{frame.data(), kWidth, kHeight, kWidth};
    int size = 22;
    int x = (kWidth - textWidth(title, size, true)) / 2;
    // The black copy, two pixels right and down, must be drawn first to lie behind the white one
    // as its shadow.
    drawText(image, x + 2, kHeight / 2 + 10, title, size, 0x000000, true);
    drawText(image, x, kHeight / 2 + 8, title, size, 0xFFFFFF, true);
    if (SDL_Surface* surface = SDL_GetWindowSurface(splash)) {
        SDL_LockSurface(surface);
        SDL_ConvertPixels(std::min(kWidth, surface->w), std::min(kHeight, surface->h), SDL_PIXELFORMAT_RGB888,
                          frame.data(), kWidth * 4, surface->format->format, surface->pixels, surface->pitch);
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(splash);
    }
    // Lets SDL deal with the new window's events at once, without waiting for the caller's event
    // loop.
    SDL_PumpEvents();
}

void hideSplashWindow()
{
    if (!splash)
        return;
    SDL_DestroyWindow(splash);
    // Makes a second hide do nothing and lets showSplashWindow open a new window later.
    splash = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace host
