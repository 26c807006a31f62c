// The windows of the platform's own look: the spy window (a borderless SDL
// window with a caption drawn by the program, a status line, two push
// buttons and a list of coloured lines) and the splash window. Everything
// here runs on the main thread; with no display (SDL's dummy driver) no
// window is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace host {

// Whether real windows can be shown (a display, and not the dummy driver).
bool windowsCanShow();

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The usable area of the first display; false when there is none.
bool usableScreenArea(ScreenRect* area);

enum class SpyCommand { DumpCore, ClearLog, Close };

struct SpyLine {
    std::string text;
    std::uint32_t colour;  // 0x00RRGGBB
};

// The caption as the window shows it: its bitmap half for the current state,
// where it lies, and where its close, maximize and minimize buttons are
// (width 0: none), all in window pixels.
struct SpyCaption {
    const std::uint32_t* pixels = nullptr;
    int bitmapWidth = 0;
    int width = 0;
    int height = 0;
    int inset = 0;
    int closeX = 0, maximizeX = 0, minimizeX = 0, buttonWidth = 0;
};

class SpyWindow {
public:
    // Null when no window can be made.
    static std::unique_ptr<SpyWindow> create(const std::string& title, const ScreenRect& rect, bool useRect);
    ~SpyWindow();
    SpyWindow(const SpyWindow&) = delete;
    SpyWindow& operator=(const SpyWindow&) = delete;

    // What the user asked for since the last call; minimize, maximize and
    // scrolling are handled here.
    std::vector<SpyCommand> takeCommands();
    int width() const;
    bool active() const { return active_; }
    // Whether something asks for a repaint (a resize, an expose, focus).
    bool needsPaint() const { return dirty_; }
    void paint(const SpyCaption& caption, const std::string& status, const std::vector<SpyLine>& lines);
    // The outer rectangle and state.
    void placement(ScreenRect* rect, bool* maximized, bool* minimized) const;

private:
    SpyWindow() = default;
    static int watchEvents(void* self, SDL_Event* event);
    void handle(const SDL_Event& event);
    struct Button {
        int x = 0, y = 0, w = 0, h = 0;
        bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };

    SDL_Window* window_ = nullptr;
    unsigned id_ = 0;
    bool active_ = true;
    bool dirty_ = true;
    int scroll_ = 0;  // lines scrolled back from the newest
    std::vector<SpyCommand> commands_;
    SpyCaption caption_;
    Button dumpButton_, clearButton_;
    std::vector<std::uint32_t> frame_;
};

// The splash: a borderless window in the middle of the screen with the
// title drawn on it. Nothing without a display.
void showSplashWindow(const std::string& title);
void hideSplashWindow();

}  // namespace host
