// The menu bar drawn by us as a strip above the game's frame: it opens with
// the mouse and sends the chosen item as the window's menu messages.
#pragma once

#include "host/menu_model.h"
#include "host/win_defs.h"

#include <deque>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

constexpr int kMenuStripHeight = 20;

// Shows `bar` above the frame of `window` while the bar is attached.
void setMenuBar(void* window, const MenuBar* bar);
// The white glyphs of the strip's font in one texture, tinted when drawn.
SDL_Texture* createMenuGlyphs(SDL_Renderer* renderer);

class MenuStrip {
public:
    void setBar(const MenuBar* bar) { bar_ = bar; }
    bool visible() const { return bar_ && bar_->attached; }
    bool isOpen() const { return !openPath_.empty(); }

    // Mouse and keys in window coordinates; true when the strip took the
    // event. Menu messages (WM_INITMENU, WM_ENTERMENULOOP, WM_COMMAND,
    // WM_EXITMENULOOP) are appended to `out`.
    bool mouseDown(int x, int y, std::deque<WinMsg>& out);
    bool mouseUp(int x, int y, std::deque<WinMsg>& out);
    bool mouseMove(int x, int y, std::deque<WinMsg>& out);
    bool escape(std::deque<WinMsg>& out);
    void close(std::deque<WinMsg>& out);

    // Draws the strip across `width` pixels and any open popups.
    void draw(SDL_Renderer* renderer, SDL_Texture* glyphs, int width) const;

    // Pixel width of a menu text ('&' not counted).
    static int textWidth(const std::string& text);

private:
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    };
    struct Hit {
        int level = -1;      // -1 none, 0 the strip, 1.. the popup of that depth
        int index = -1;
    };
    const std::vector<MenuNode>* levelItems(int level) const;
    Box titleBox(int index) const;
    Box popupBox(int level) const;
    Box itemBox(int level, int index) const;
    Hit hitTest(int x, int y) const;
    void openTitle(int index, std::deque<WinMsg>& out);

    const MenuBar* bar_ = nullptr;
    std::vector<int> openPath_;   // [title, item of popup 1 opening popup 2, ...]
    Hit hover_;
};

}  // namespace host
