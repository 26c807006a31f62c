/*
 * Draws a menu bar with its popups through SDL and turns mouse input into queued window messages.
 * The open menus are one path of indices: openPath_[0] is the title, and each later entry is the
 * item whose submenu is open, so popup level n hangs from openPath_[n - 1] and level 0 is the bar.
 * Boxes are worked out afresh from the menu tree and this path, by the same functions for drawing
 * and hit testing, so that both agree. Opening from the closed state queues WM_INITMENU and
 * WM_ENTERMENULOOP, closing queues WM_EXITMENULOOP, and a chosen command comes after that as
 * WM_COMMAND.
 */
#include "host/menu_strip.h"

#include "host/menu_font.h"
#include "host/sdl_internal.h"

#include <SDL.h>

#include <algorithm>

namespace host {

namespace {

constexpr int kTitlePad = 7;
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 7;
constexpr int kPopupBorder = 2;
constexpr int kCheckSpace = 20;
constexpr int kArrowSpace = 20;
constexpr int kMinPopupWidth = 120;
// Width of a glyph's cell in the texture, one column for each bit of a MenuGlyph row; the distance
// to the next letter is the glyph's own advance.
constexpr int kGlyphCell = 16;

struct Colour {
    Uint8 r, g, b;
};
constexpr Colour kFace{212, 208, 200};
constexpr Colour kShadow{128, 128, 128};
constexpr Colour kDark{64, 64, 64};
constexpr Colour kLight{255, 255, 255};
constexpr Colour kText{0, 0, 0};
constexpr Colour kGreyText{128, 128, 128};
constexpr Colour kHighlight{10, 36, 106};

void setColour(SDL_Renderer* renderer, Colour c)
{
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
}

void fill(SDL_Renderer* renderer, int x, int y, int w, int h, Colour c)
{
    setColour(renderer, c);
    SDL_Rect rect{x, y, w, h};
    SDL_RenderFillRect(renderer, &rect);
}

const MenuGlyph* glyphOf(char c)
{
    // The cast keeps bytes from 128 up from turning negative. Whatever lies outside the font's 95
    // characters is shown as '?'.
    int index = static_cast<unsigned char>(c) - kMenuGlyphFirst;
    return (index >= 0 && index < kMenuGlyphCount) ? &kMenuGlyphs[index] : &kMenuGlyphs['?' - kMenuGlyphFirst];
}

// Draws a menu text with its top at y; the letter after '&' is underlined
// and "&&" is a plain '&'.
void drawText(SDL_Renderer* renderer, SDL_Texture* glyphs, const std::string& text, int x, int y, Colour c)
{
    if (!glyphs)
        return;
    // The glyphs are white in the texture, so the colour mod gives them the text colour. The draw
    // colour is set as well because the underline is drawn as a line.
    SDL_SetTextureColorMod(glyphs, c.r, c.g, c.b);
    setColour(renderer, c);
    for (size_t i = 0; i < text.size(); ++i) {
        bool underline = false;
        // A '&' at the very end has no letter to mark and is drawn as it is.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            underline = text[i] != '&';
        }
        if (text[i] == '\t')
            continue;
        const MenuGlyph* glyph = glyphOf(text[i]);
        int index = static_cast<int>(glyph - kMenuGlyphs);
        SDL_Rect source{index * kGlyphCell, 0, kGlyphCell, kMenuGlyphRows};
        // The full cell is copied even where the advance is smaller; its unused columns are
        // transparent, so overlapping cells do not wipe out their neighbours.
        SDL_Rect target{x, y, kGlyphCell, kMenuGlyphRows};
        SDL_RenderCopy(renderer, glyphs, &source, &target);
        if (underline)
            SDL_RenderDrawLine(renderer, x, y + 11, x + glyph->advance - 2, y + 11);
        x += glyph->advance;
    }
}

void drawCheck(SDL_Renderer* renderer, int x, int y, bool radio, Colour c)
{
    setColour(renderer, c);
    // The bullet is a 5 by 5 square with a three-pixel line on each side, which makes a rounded
    // dot 7 pixels across.
    if (radio) {
        SDL_Rect dot{x + 1, y + 1, 5, 5};
        SDL_RenderFillRect(renderer, &dot);
        SDL_RenderDrawLine(renderer, x + 2, y, x + 4, y);
        SDL_RenderDrawLine(renderer, x + 2, y + 6, x + 4, y + 6);
        SDL_RenderDrawLine(renderer, x, y + 2, x, y + 4);
        SDL_RenderDrawLine(renderer, x + 6, y + 2, x + 6, y + 4);
        return;
    }
    // The tick is drawn twice, one pixel lower the second time, to make its strokes two pixels
    // thick.
    for (int t = 0; t < 2; ++t) {
        SDL_RenderDrawLine(renderer, x, y + 3 + t, x + 2, y + 5 + t);
        SDL_RenderDrawLine(renderer, x + 2, y + 5 + t, x + 6, y + 1 + t);
    }
}

void drawArrow(SDL_Renderer* renderer, int x, int y, Colour c)
{
    setColour(renderer, c);
    // Four columns of 7, 5, 3 and 1 pixels form a triangle pointing right.
    for (int i = 0; i < 4; ++i)
        SDL_RenderDrawLine(renderer, x + i, y + i, x + i, y + 6 - i);
}

void drawRaisedBox(SDL_Renderer* renderer, int x, int y, int w, int h)
{
    // The edges take up the two outer pixels on each side, which is the kPopupBorder that the item
    // boxes leave free. Dark lines come last and so own the bottom and right corners.
    fill(renderer, x, y, w, h, kFace);
    setColour(renderer, kLight);
    SDL_RenderDrawLine(renderer, x + 1, y + 1, x + w - 2, y + 1);
    SDL_RenderDrawLine(renderer, x + 1, y + 1, x + 1, y + h - 2);
    setColour(renderer, kShadow);
    SDL_RenderDrawLine(renderer, x + 1, y + h - 2, x + w - 2, y + h - 2);
    SDL_RenderDrawLine(renderer, x + w - 2, y + 1, x + w - 2, y + h - 2);
    setColour(renderer, kDark);
    SDL_RenderDrawLine(renderer, x, y + h - 1, x + w - 1, y + h - 1);
    SDL_RenderDrawLine(renderer, x + w - 1, y, x + w - 1, y + h - 1);
}

bool selectable(const MenuNode& node)
{
    return !node.greyed && node.kind != MenuNode::Kind::Separator;
}

}  // namespace

void setMenuBar(void* handle, const MenuBar* bar)
{
    if (handle)
        asWindow(handle)->strip.setBar(bar);
}

SDL_Texture* createMenuGlyphs(SDL_Renderer* renderer)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             kMenuGlyphCount * kGlyphCell, kMenuGlyphRows);
    if (!texture)
        return nullptr;
    // All glyphs lie side by side in one row of 95 cells, 1520 pixels wide. Zero pixels are fully
    // transparent, which together with the blend mode set below lets the background show through.
    std::vector<Uint32> pixels(static_cast<size_t>(kMenuGlyphCount) * kGlyphCell * kMenuGlyphRows, 0);
    for (int g = 0; g < kMenuGlyphCount; ++g)
        for (int row = 0; row < kMenuGlyphRows; ++row)
            for (int column = 0; column < kGlyphCell; ++column)
                if (kMenuGlyphs[g].rows[row] & (0x8000u >> column))
                    pixels[static_cast<size_t>(row) * kMenuGlyphCount * kGlyphCell + g * kGlyphCell + column] =
                        0xFFFFFFFFu;
    // The pitch is in bytes: 1520 pixels of 4 bytes, 6080 a row.
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kMenuGlyphCount * kGlyphCell * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// Must skip the same characters as drawText, or boxes and text drift apart: "&File" is as wide as
// "File", "A&&B" as "A&B", and a tab takes no room.
int MenuStrip::textWidth(const std::string& text)
{
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        if (text[i] != '\t')
            width += glyphOf(text[i])->advance;
    }
    return width;
}

// Walks from the bar down the open path. With the path {1, 4}, level 1 is the children of title 1
// and level 2 the children of item 4 in that popup. Null comes back when the path is too short, or
// when an entry no longer leads to a popup, as can happen after the bar has changed.
const std::vector<MenuNode>* MenuStrip::levelItems(int level) const
{
    if (!bar_)
        return nullptr;
    const std::vector<MenuNode>* items = &bar_->items;
    for (int l = 0; l < level; ++l) {
        if (l >= static_cast<int>(openPath_.size()) || openPath_[l] >= static_cast<int>(items->size()))
            return nullptr;
        const MenuNode& node = (*items)[openPath_[l]];
        if (node.kind != MenuNode::Kind::Popup)
            return nullptr;
        items = &node.children;
    }
    return items;
}

// Titles follow one another from x = 4, each with padding on both sides. With texts 20 and 30
// wide, the first box covers 34 pixels from x = 4 and the second 44 from x = 38. The index must
// name an existing title.
MenuStrip::Box MenuStrip::titleBox(int index) const
{
    int x = 4;
    for (int i = 0; i < index; ++i)
        x += textWidth(bar_->items[i].text) + 2 * kTitlePad;
    return Box{x, 0, textWidth(bar_->items[index].text) + 2 * kTitlePad, kMenuStripHeight};
}

// Level 1 hangs under its title; a deeper popup is placed by its parent, so this and itemBox call
// each other one level lower each time until level 1 is reached. Levels below 1 give an empty box.
MenuStrip::Box MenuStrip::popupBox(int level) const
{
    const std::vector<MenuNode>* items = levelItems(level);
    if (!items || level < 1)
        return Box{};
    int width = kMinPopupWidth;
    // Three items and a separator make 2 * 2 + 3 * 18 + 7 = 65 pixels.
    int height = 2 * kPopupBorder;
    for (const MenuNode& node : *items) {
        // Room for the tick and the arrow is kept on every row, used or not, so the texts line up.
        width = std::max(width, textWidth(node.text) + kCheckSpace + kArrowSpace + 2 * kPopupBorder);
        height += node.kind == MenuNode::Kind::Separator ? kSeparatorHeight : kItemHeight;
    }
    if (level == 1) {
        Box title = titleBox(openPath_[0]);
        return Box{title.x, kMenuStripHeight, width, height};
    }
    Box parent = popupBox(level - 1);
    Box opener = itemBox(level - 1, openPath_[level - 1]);
    // The submenu overlaps its parent's right border, and starts higher than its opener by its own
    // border, so its first item is level with the opener.
    return Box{parent.x + parent.w - kPopupBorder, opener.y - kPopupBorder, width, height};
}

// Adds up the heights of the rows above, as separators are lower than items. The index must lie
// within the level's list.
MenuStrip::Box MenuStrip::itemBox(int level, int index) const
{
    const std::vector<MenuNode>* items = levelItems(level);
    Box popup = popupBox(level);
    if (!items)
        return Box{};
    int y = popup.y + kPopupBorder;
    for (int i = 0; i < index && i < static_cast<int>(items->size()); ++i)
        y += (*items)[i].kind == MenuNode::Kind::Separator ? kSeparatorHeight : kItemHeight;
    int h = (*items)[index].kind == MenuNode::Kind::Separator ? kSeparatorHeight : kItemHeight;
    return Box{popup.x + kPopupBorder, y, popup.w - 2 * kPopupBorder, h};
}

MenuStrip::Hit MenuStrip::hitTest(int x, int y) const
{
    // Deepest popup first, since a submenu overlaps its parent and is drawn on top of it.
    for (int level = static_cast<int>(openPath_.size()); level >= 1; --level) {
        const std::vector<MenuNode>* items = levelItems(level);
        if (!items || !popupBox(level).contains(x, y))
            continue;
        for (int i = 0; i < static_cast<int>(items->size()); ++i)
            if (itemBox(level, i).contains(x, y))
                return Hit{level, i};
        // On the popup's border: inside the menu but on no item, which callers tell from a miss by
        // the level.
        return Hit{level, -1};
    }
    if (y >= 0 && y < kMenuStripHeight) {
        for (int i = 0; i < static_cast<int>(bar_->items.size()); ++i)
            if (titleBox(i).contains(x, y))
                return Hit{0, i};
        return Hit{0, -1};
    }
    return Hit{};
}

void MenuStrip::openTitle(int index, std::deque<WinMsg>& out)
{
    const MenuNode& node = bar_->items[index];
    // A greyed title or separator changes nothing, so a menu that is already open stays open.
    if (!selectable(node))
        return;
    // Moving from one open title to another stays in the same menu loop and does not announce it
    // again.
    if (!isOpen()) {
        out.push_back(WinMsg{WM_INITMENU, 0, 0});
        out.push_back(WinMsg{WM_ENTERMENULOOP, 0, 0});
    }
    if (node.kind == MenuNode::Kind::Item) {
        // A plain item on the bar runs at once. The path is set first so that close finds an open
        // menu and queues the WM_EXITMENULOOP that pairs with the messages above.
        openPath_ = {index};
        close(out);
        out.push_back(WinMsg{WM_COMMAND, node.id, 0});
        return;
    }
    openPath_ = {index};
}

void MenuStrip::close(std::deque<WinMsg>& out)
{
    if (!isOpen())
        return;
    openPath_.clear();
    hover_ = Hit{};
    out.push_back(WinMsg{WM_EXITMENULOOP, 0, 0});
}

// A press opens, switches or closes menus; items within popups wait for the release in mouseUp.
// The result is true when the menu takes the press, which while a menu is open covers the whole
// window.
bool MenuStrip::mouseDown(int x, int y, std::deque<WinMsg>& out)
{
    if (!visible())
        return false;
    Hit hit = hitTest(x, y);
    if (!isOpen()) {
        if (hit.level == 0 && hit.index >= 0)
            openTitle(hit.index, out);
        // A press on the strip is taken even where it opens nothing, such as beside the titles or
        // on a greyed one.
        return hit.level == 0;
    }
    if (hit.level == 0 && hit.index >= 0) {
        if (hit.index == openPath_[0])
            close(out);
        else
            openTitle(hit.index, out);
    } else if (hit.level < 0 || (hit.level == 0 && hit.index < 0)) {
        // Pressing outside the popups and titles only dismisses the menu; the press is still
        // taken.
        close(out);
    }
    return true;
}

// Runs the item under the pointer, so both a click on a title followed by one on an item and a
// drag from title to item work. A release on a title, border, separator, greyed item or submenu
// opener leaves the menu open.
bool MenuStrip::mouseUp(int x, int y, std::deque<WinMsg>& out)
{
    if (!visible())
        return false;
    if (!isOpen())
        return y >= 0 && y < kMenuStripHeight;
    Hit hit = hitTest(x, y);
    if (hit.level >= 1 && hit.index >= 0) {
        const MenuNode& node = (*levelItems(hit.level))[hit.index];
        if (node.kind == MenuNode::Kind::Item && selectable(node)) {
            std::uint32_t id = node.id;
            // The menu loop ends before the command is queued, so the receiver handles the command
            // with the menu already closed.
            close(out);
            out.push_back(WinMsg{WM_COMMAND, id, 0});
        }
    }
    return true;
}

bool MenuStrip::mouseMove(int x, int y, std::deque<WinMsg>& out)
{
    if (!visible())
        return false;
    if (!isOpen())
        return y >= 0 && y < kMenuStripHeight;
    Hit hit = hitTest(x, y);
    hover_ = hit;
    // With a menu open, sliding along the bar switches popups without a press. Plain items are
    // left out, because opening one would run its command.
    if (hit.level == 0 && hit.index >= 0 && hit.index != openPath_[0] &&
        bar_->items[hit.index].kind == MenuNode::Kind::Popup && selectable(bar_->items[hit.index]))
        openPath_ = {hit.index};
    if (hit.level >= 1 && hit.index >= 0) {
        const MenuNode& node = (*levelItems(hit.level))[hit.index];
        // Keeps the hovered popup and closes those below it. With the path {2, 5}, hovering item 3
        // of level 1 leaves {2}, and {2, 3} if that item opens a submenu. Borders do not come
        // here, so crossing one keeps the submenu open.
        openPath_.resize(static_cast<size_t>(hit.level));
        if (node.kind == MenuNode::Kind::Popup && selectable(node))
            openPath_.push_back(hit.index);
    }
    return true;
}

// Closes all levels at once, not just the deepest; false when nothing is open leaves the key to
// the caller.
bool MenuStrip::escape(std::deque<WinMsg>& out)
{
    if (!isOpen())
        return false;
    close(out);
    return true;
}

void MenuStrip::draw(SDL_Renderer* renderer, SDL_Texture* glyphs, int width) const
{
    if (!visible())
        return;
    fill(renderer, 0, 0, width, kMenuStripHeight, kFace);
    setColour(renderer, kShadow);
    SDL_RenderDrawLine(renderer, 0, kMenuStripHeight - 1, width - 1, kMenuStripHeight - 1);
    for (int i = 0; i < static_cast<int>(bar_->items.size()); ++i) {
        const MenuNode& node = bar_->items[i];
        Box box = titleBox(i);
        bool open = isOpen() && openPath_[0] == i;
        if (open)
            fill(renderer, box.x, box.y + 1, box.w, box.h - 2, kHighlight);
        drawText(renderer, glyphs, node.text, box.x + kTitlePad, 4,
                 open ? kLight : (node.greyed ? kGreyText : kText));
    }
    // Parents before children, so that each submenu covers the border it overlaps; hitTest goes
    // the other way for the same reason.
    for (int level = 1; level <= static_cast<int>(openPath_.size()); ++level) {
        const std::vector<MenuNode>* items = levelItems(level);
        if (!items)
            break;
        Box popup = popupBox(level);
        drawRaisedBox(renderer, popup.x, popup.y, popup.w, popup.h);
        for (int i = 0; i < static_cast<int>(items->size()); ++i) {
            const MenuNode& node = (*items)[i];
            Box box = itemBox(level, i);
            if (node.kind == MenuNode::Kind::Separator) {
                setColour(renderer, kShadow);
                // A dark line with a light one below it looks like a groove, in the middle of the
                // 7-pixel row.
                SDL_RenderDrawLine(renderer, box.x + 1, box.y + 3, box.x + box.w - 2, box.y + 3);
                setColour(renderer, kLight);
                SDL_RenderDrawLine(renderer, box.x + 1, box.y + 4, box.x + box.w - 2, box.y + 4);
                continue;
            }
            // The opener of a submenu stays lit while the pointer is inside that submenu. The size
            // check comes first because the deepest popup has no entry of its own in the path.
            bool lit = (hover_.level == level && hover_.index == i) ||
                       (level < static_cast<int>(openPath_.size()) && openPath_[level] == i);
            lit = lit && selectable(node);
            if (lit)
                fill(renderer, box.x, box.y, box.w, box.h, kHighlight);
            Colour colour = node.greyed ? kGreyText : (lit ? kLight : kText);
            if (node.checked)
                drawCheck(renderer, box.x + 7, box.y + 6, node.radio, colour);
            drawText(renderer, glyphs, node.text, box.x + kCheckSpace, box.y + 3, colour);
            if (node.kind == MenuNode::Kind::Popup)
                drawArrow(renderer, box.x + box.w - 12, box.y + 6, colour);
        }
    }
}

}  // namespace host
