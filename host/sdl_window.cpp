#include "host/sdl_window.h"

#include "host/gl_probe.h"
#include "host/input_script.h"
#include "host/key_map.h"
#include "host/sdl_internal.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace host {

namespace {

std::mutex failedOpeningsLock;
std::vector<std::string> failedOpenings;

// The opener is started and left to itself: it hands the target to the
// desktop's program, and may wait for that program to end, which the game
// must not. A thread of its own reaps it whenever it ends and keeps the
// target when its exit says that no program opens it.
bool spawnOpener(const char* target)
{
    if (!target || !*target)
        return false;
    std::string name = target;
    char program[] = "xdg-open";
    char* argv[] = {program, name.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    std::thread([pid, name = std::move(name)] {
        int status = 0;
        pid_t ended;
        while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
        const std::lock_guard lock(failedOpeningsLock);
        failedOpenings.push_back(name);
    }).detach();
    return true;
}

}  // namespace

std::vector<std::string> takeFailedOpenings()
{
    const std::lock_guard lock(failedOpeningsLock);
    return std::exchange(failedOpenings, {});
}

bool (*shellOpen)(const char* target) = spawnOpener;

namespace {

// The main window's own hold on SDL's video; the splash and the spy window
// take and release their own, so closing either leaves the main window be.
bool mainVideoHeld = false;
std::thread::id videoThread;
Window* theMainWindow = nullptr;

// SDL falls back to a driver without a screen when no display answers; the
// game then ran unseen. Such a driver counts only when it was asked for.
bool unseenDriverUnasked()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0))
        return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !asked || SDL_strcasecmp(asked, driver) != 0;
}

}  // namespace

bool videoStart(const char** error)
{
    if (mainVideoHeld)
        return true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The click that gives the window the focus back is the player's click
    // on a button, as it was on the original platform; SDL drops it otherwise.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    useNativeWindowSurfaces();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    if (unseenDriverUnasked()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error)
            *error = "neither DISPLAY nor WAYLAND_DISPLAY names one that answers";
        return false;
    }
    mainVideoHeld = true;
    videoThread = std::this_thread::get_id();
    return true;
}

bool onEventThread()
{
    return !mainVideoHeld || std::this_thread::get_id() == videoThread;
}

Window* mainWindow()
{
    return theMainWindow;
}

void videoStop()
{
    if (!mainVideoHeld)
        return;
    mainVideoHeld = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void* createWindow(const char* title, const WinRect& outer)
{
    int x = outer.left == kDefaultPosition ? SDL_WINDOWPOS_UNDEFINED : outer.left;
    int y = outer.top == kDefaultPosition ? SDL_WINDOWPOS_UNDEFINED : outer.top;
    int w = outer.width() > 0 ? outer.width() : 320;
    int h = outer.height() > 0 ? outer.height() : 240;
    SDL_Window* sdl = SDL_CreateWindow(title, x, y, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!sdl)
        return nullptr;
    auto* window = new Window;
    window->sdl = sdl;
    SDL_SetWindowData(sdl, "mirthwick", window);
    SDL_AddEventWatch(followWindowSize, window);
    theMainWindow = window;
    startGlProbe();  // answered by the first present, looked for meanwhile
    return window;
}

void destroyWindow(void* handle)
{
    Window* window = asWindow(handle);
    if (!window)
        return;
    if (window == theMainWindow)
        theMainWindow = nullptr;
    SDL_DelEventWatch(followWindowSize, window);
    if (window->glyphs)
        SDL_DestroyTexture(window->glyphs);
    if (window->frame)
        SDL_DestroyTexture(window->frame);
    if (window->renderer)
        SDL_DestroyRenderer(window->renderer);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void setWindowTitle(void* handle, const char* title)
{
    SDL_SetWindowTitle(asWindow(handle)->sdl, title ? title : "");
}

bool setWindowIcon(void* handle, const char* bmpPath)
{
    SDL_Surface* icon = bmpPath ? SDL_LoadBMP(bmpPath) : nullptr;
    if (!icon)
        return false;
    SDL_SetWindowIcon(asWindow(handle)->sdl, icon);
    SDL_FreeSurface(icon);
    return true;
}

void setFullscreen(void* handle, bool fullScreen)
{
    Window* window = asWindow(handle);
    if (window->fullScreen == fullScreen)
        return;
    window->fullScreen = fullScreen;
    if (!fullScreen) {
        SDL_SetWindowFullscreen(window->sdl, 0);
        // A window maximised by its manager went to full screen that way;
        // it comes back at its own size.
        if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED)
            SDL_RestoreWindow(window->sdl);
        if (window->coveredByHand) {
            window->coveredByHand = false;
            const SDL_Rect& r = window->windowed;
            setWindowRect(handle, WinRect{r.x, r.y, r.x + r.w, r.y + r.h});
        }
        return;
    }
    // A full-screen request is carried out by the window manager. A window
    // without a manager's borders may have none to do it: it would keep its
    // size while the frame is laid out for the whole screen, so it first
    // covers its display by itself, and is put back by hand afterwards.
    int top = 0, left = 0, bottom = 0, right = 0;
    bool managed = SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) == 0 &&
                   (top | left | bottom | right) != 0;
    SDL_Rect bounds{};
    int display = SDL_GetWindowDisplayIndex(window->sdl);
    if (!managed && SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
        SDL_GetWindowPosition(window->sdl, &window->windowed.x, &window->windowed.y);
        SDL_GetWindowSize(window->sdl, &window->windowed.w, &window->windowed.h);
        SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
        SDL_SetWindowSize(window->sdl, bounds.w, bounds.h);
        window->coveredByHand = true;
    }
    SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void showWindow(void* handle, bool show)
{
    if (show)
        SDL_ShowWindow(asWindow(handle)->sdl);
    else
        SDL_HideWindow(asWindow(handle)->sdl);
}

void minimizeWindow(void* handle)
{
    SDL_MinimizeWindow(asWindow(handle)->sdl);
}

void restoreWindow(void* handle)
{
    SDL_RestoreWindow(asWindow(handle)->sdl);
}

void raiseWindow(void* handle)
{
    SDL_RaiseWindow(asWindow(handle)->sdl);
}

bool isMinimized(void* handle)
{
    return handle && (SDL_GetWindowFlags(asWindow(handle)->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool isMaximized(void* handle)
{
    return handle && (SDL_GetWindowFlags(asWindow(handle)->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool isVisible(void* handle)
{
    return handle && (SDL_GetWindowFlags(asWindow(handle)->sdl) & SDL_WINDOW_SHOWN) != 0;
}

namespace {

// The window manager's border left of and above the client area; none
// without a manager, or before it has framed the window.
SDL_Point frameBorder(SDL_Window* sdl)
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0)
        return SDL_Point{0, 0};
    return SDL_Point{left, top};
}

}  // namespace

// A window's place is the corner of its frame, where the window manager puts
// a new window (createWindow); SDL's places are the client area's corner,
// which lies inside that frame.
WinRect windowRect(void* handle)
{
    WinRect rect;
    if (!handle)
        return rect;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(asWindow(handle)->sdl, &x, &y);
    SDL_GetWindowSize(asWindow(handle)->sdl, &w, &h);
    const SDL_Point border = frameBorder(asWindow(handle)->sdl);
    x -= border.x;
    y -= border.y;
    return WinRect{x, y, x + w, y + h};
}

void setWindowRect(void* handle, const WinRect& outer)
{
    Window& window = *asWindow(handle);
    const SDL_Point border = frameBorder(window.sdl);
    SDL_SetWindowPosition(window.sdl, outer.left + border.x, outer.top + border.y);
    constexpr size_t kRemembered = 8;
    if (window.requestedSizes.size() == kRemembered)
        window.requestedSizes.erase(window.requestedSizes.begin());
    window.requestedSizes.emplace_back(outer.width(), outer.height());
    SDL_SetWindowSize(window.sdl, outer.width(), outer.height());
}

void setMinimumSize(void* handle, int width, int height)
{
    SDL_SetWindowMinimumSize(asWindow(handle)->sdl, width > 0 ? width : 1, height > 0 ? height : 1);
}

WinRect workArea()
{
    SDL_Rect bounds{0, 0, 640, 480};
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetDisplayUsableBounds(0, &bounds);
    return WinRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

WinRect workAreaFor(void* handle)
{
    WinRect area = workArea();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (handle && SDL_GetWindowBordersSize(asWindow(handle)->sdl, &top, &left, &bottom, &right) == 0) {
        area.right -= left + right;
        area.bottom -= top + bottom;
    }
    return area;
}

int screenBpp()
{
    SDL_DisplayMode mode{};
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 32;
    int bpp = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return bpp == 24 ? 32 : bpp;
}

std::vector<DisplayMode> fullScreenModes()
{
    static constexpr DisplayMode kClassic[] = {{320, 200, 0}, {320, 240, 0}, {400, 300, 0}, {512, 384, 0},
                                               {640, 400, 0}, {640, 480, 0}, {800, 600, 0}};
    std::vector<DisplayMode> modes;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return modes;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) < 24)
            continue;
        bool known = false;
        for (const DisplayMode& m : modes)
            known = known || (m.width == mode.w && m.height == mode.h);
        if (!known)
            modes.push_back(DisplayMode{mode.w, mode.h, 32});
    }
    for (int bpp : {8, 16})
        for (const DisplayMode& size : kClassic)
            if (size.width <= desktop.w && size.height <= desktop.h)
                modes.push_back(DisplayMode{size.width, size.height, bpp});
    return modes;
}

void setFrameCursorVisible(void* handle, bool visible)
{
    Window* window = asWindow(handle);
    if (!window)
        return;
    window->frameCursorVisible = visible;
    // The cursor belongs to the video subsystem; once the display has been
    // closed there is none to show or hide.
    if (SDL_WasInit(SDL_INIT_VIDEO) && window->sdl)
        SDL_ShowCursor(visible || window->strip.isOpen() ? SDL_ENABLE : SDL_DISABLE);
}

bool pointerOverFrame(void* handle)
{
    // Scripted input moves a pointer of its own, which stays on the frame.
    if (inputScriptPath())
        return true;
    Window* window = asWindow(handle);
    if (!window || SDL_GetMouseFocus() != window->sdl)
        return false;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    SDL_Point point{x, y};
    return SDL_PointInRect(&point, &window->frameRect);
}

void setScreenSaverEnabled(bool enabled)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_IsScreenSaverEnabled() == (enabled ? SDL_TRUE : SDL_FALSE))
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

LockStates lockStates()
{
    SDL_Keymod mods = SDL_GetModState();
    return LockStates{static_cast<std::uint8_t>((mods & KMOD_CAPS) ? 1 : 0),
                      static_cast<std::uint8_t>((mods & KMOD_NUM) ? 1 : 0),
                      static_cast<std::uint8_t>((mods & KMOD_SCROLL) ? 1 : 0)};
}

void heldKeys(std::uint8_t table[512])
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    for (int scancode = 0; scancode < count; ++scancode) {
        if (!state[scancode])
            continue;
        std::uint32_t key = keyFromScancode(scancode, numLock);
        if (key && key < 512)
            table[key] = 1;
    }
}

}  // namespace host
