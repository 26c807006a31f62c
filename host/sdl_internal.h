// State of the one main window shared by the host's window, present, menu
// strip and event sources.
#pragma once

#include "host/menu_strip.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct Window {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Without a graphics chip the frame is converted straight into the
    // window's own surface, which the renderer then draws on too; with one
    // it goes into a texture at its own size, which the renderer scales.
    SDL_Surface* surface = nullptr;
    bool surfaceWhole = false;             // the display shows all of the surface: strip, frame and black
    bool surfaceResized = false;           // the window's size changed since the surface was taken
    SDL_Texture* frame = nullptr;
    int frameWidth = 0, frameHeight = 0;   // the game's frame, 0 while there is none
    bool frameStale = true;                // what the frame goes into lacks rows of `shown`
    std::vector<std::uint8_t> shown;       // the last frame's rows, packed
    bool shownKept = false;                // `shown` holds them (a moving view's are not kept)
    int shownLead = 0;                     // else how many of its first rows it holds
    std::uint32_t shownPalette[256] = {};  // and the palette of an 8-bit frame
    int shownBpp = 8;
    std::uint32_t shownFormat16 = 0x565;
    SDL_Texture* glyphs = nullptr;
    SDL_Rect frameRect{};                  // where the frame is drawn
    bool fullScreen = false;
    SDL_Rect windowed{};                   // where the window was before it covered the display
    bool coveredByHand = false;            // full screen by its own move, with no manager to do it
    bool frameCursorVisible = true;
    MenuStrip strip;
    // Sizes the program gave the window that no size event has reported
    // yet, oldest first: their events are the program's own, not a drag.
    std::vector<std::pair<int, int>> requestedSizes;
};

// Window surfaces (the splash's, and the software renderer's) are the
// display's own: SDL would otherwise back them with an OpenGL texture, which
// on a display without a graphics chip costs far more than it saves. Set
// before any window surface is made.
inline void useNativeWindowSurfaces()
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// The main window (the last one made that is still there), or null.
Window* mainWindow();
// Whether this thread may run a window's events: the one that holds the
// main window's video, or any while none does.
bool onEventThread();

inline Window* asWindow(void* handle)
{
    return static_cast<Window*>(handle);
}

// The client area below the strip, where the frame goes.
SDL_Rect frameArea(const Window& window);
// The display lost what the window showed (a new size, a move, an expose):
// the next present draws and sends all of it. A new size also gives the
// window a new surface, which holds nothing of the last frame.
void forgetShownPicture(Window& window, bool resized);
// An event watch for each window: SDL renews the window's surface as its
// size changes, right before it queues the size event, and a present may
// come before that event is read.
int followWindowSize(void* window, SDL_Event* event);
// Draws the last uploaded frame and the strip, then shows them.
void renderWindow(Window& window);
// Maps a window position to a game pixel, held inside the frame.
bool windowToFrame(const Window& window, int x, int y, int& frameX, int& frameY);

}  // namespace host
