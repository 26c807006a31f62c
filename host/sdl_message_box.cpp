/*
 * Turns a request of text and button labels into positions, draws them into a pixel buffer for an
 * SDL window, and runs an event loop until there is an answer. Layout comes first, because its
 * size becomes the window's size; painting and hit testing then read the same layout. The loop
 * gives the box its own events, drops input meant for anything else, and holds the remaining
 * events back in order. Once the box's window is destroyed, those go into the queue again for the
 * game. An answer is a button's index or the request's close result.
 */
#include "host/sdl_message_box.h"

#include "host/own_look.h"
#include "host/sdl_internal.h"
#include "host/sdl_present.h"

#include <SDL.h>

#include <algorithm>

namespace host {

// Called on the event thread before the loop waits for its first event, so events queued here for
// that window id are what the box reads next. Null means no call.
void (*messageBoxShown)(unsigned windowId) = nullptr;

namespace {

constexpr int kTextPixels = 12;
constexpr int kMargin = 16;
constexpr int kLineGap = 3;
constexpr int kColumnGap = 16;
// Limits plain text only: a table row is never wrapped and can make the box wider than this.
constexpr int kMaxTextWidth = 560;
constexpr int kMinWidth = 240;
constexpr int kButtonHeight = 24;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonPadding = 24;
constexpr int kButtonGap = 8;
constexpr int kButtonsGap = 16;  // between the text and the buttons

// A button's text without the '&' that marks its key ("&&" is one '&').
std::string withoutKeyMark(const std::string& text)
{
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&Yes" gives "Yes" and "A && B" gives "A & B". An '&' at the very end has nothing to
        // mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// A line of the text split where three or more blanks follow a word: a row
// of a table (the options of the usage text), whose second column lines up
// with the other rows'. False for a line of plain text.
bool splitRow(const std::string& line, std::string& left, std::string& right)
{
    // The search for the gap starts at the first word, so an indent is not taken for one; the
    // indent stays in the left part. In "  -w   windowed" the word is at 2, the gap at 4 and the
    // second column at 7, giving "  -w" and "windowed".
    const size_t word = line.find_first_not_of(' ');
    const size_t gap = word == std::string::npos ? std::string::npos : line.find("   ", word);
    if (gap == std::string::npos)
        return false;
    // Blanks that only trail the line have no second column after them, so the line counts as
    // plain text.
    const size_t next = line.find_first_not_of(' ', gap);
    if (next == std::string::npos)
        return false;
    left = line.substr(0, gap);
    right = line.substr(next);
    return true;
}

// Plain text broken into lines that fit the width, at blanks where it can,
// anywhere inside a word wider than the width (a long path).
std::vector<std::string> wrapped(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    // The test includes the end of the text, so an empty text still makes one pass and gives one
    // empty line; this is how blank lines survive. Setting the position to end + 1 after the last
    // word ends the loop.
    while (at <= text.size()) {
        size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // Two blanks in a row give an empty word between them, which adds one more blank to a line
        // already begun. At the start of a line it adds nothing, so a plain line loses its indent.
        std::string longer = line.empty() ? word : line + ' ' + word;
        if (textWidth(longer, kTextPixels) <= kMaxTextWidth) {
            line = std::move(longer);
            continue;
        }
        if (!line.empty())
            lines.push_back(std::move(line));
        line.clear();
        while (textWidth(word, kTextPixels) > kMaxTextWidth) {
            // Starts at one so that each pass takes at least one character off the word, even one
            // wider than the limit by itself; with zero the loop would never end.
            size_t fits = 1;
            while (fits < word.size() && textWidth(word.substr(0, fits + 1), kTextPixels) <= kMaxTextWidth)
                ++fits;
            lines.push_back(word.substr(0, fits));
            word.erase(0, fits);
        }
        // The rest of a cut word opens the next line, where the words after it may still join it.
        line = std::move(word);
    }
    lines.push_back(std::move(line));
    return lines;
}

}  // namespace

// Works in two passes: the text is first cut into parts while the widest left cell is measured,
// and only then placed, since no second column has its position until all rows are known. Rows
// anywhere in the text share that one column.
MessageBoxLayout layOutMessageBox(const DialogRequest& request)
{
    MessageBoxLayout layout;
    struct Part {
        bool row;
        std::string left, right;
    };
    std::vector<Part> parts;
    int column = 0;
    size_t at = 0;
    while (at <= request.text.size()) {
        const size_t end = std::min(request.text.find('\n', at), request.text.size());
        const std::string line = request.text.substr(at, end - at);
        at = end + 1;
        Part part{false, {}, {}};
        if (splitRow(line, part.left, part.right)) {
            part.row = true;
            column = std::max(column, textWidth(part.left, kTextPixels) + kColumnGap);
            parts.push_back(std::move(part));
            continue;
        }
        for (std::string& piece : wrapped(line))
            parts.push_back(Part{false, std::move(piece), {}});
    }
    // Empty lines at the end are dropped, so a text ending in a newline leaves no hole above the
    // buttons. An empty text ends up with no parts at all.
    while (!parts.empty() && parts.back().left.empty() && !parts.back().row)
        parts.pop_back();

    const int lineHeight = textLineHeight(kTextPixels) + kLineGap;
    int textRight = 0;
    int y = kMargin;
    for (const Part& part : parts) {
        const int baseline = y + textAscent(kTextPixels);
        layout.lines.push_back({kMargin, baseline, part.left});
        // Measured from the left margin, not from the window's edge; both margins are added when
        // the width is chosen.
        int right = textWidth(part.left, kTextPixels);
        if (part.row) {
            layout.lines.push_back({kMargin + column, baseline, part.right});
            right = column + textWidth(part.right, kTextPixels);
        }
        textRight = std::max(textRight, right);
        y += lineHeight;
    }

    // The buttons are first set out from x = 0, because the window's width depends on how wide
    // their row is. Two buttons of the minimum width start at 0 and 88 and make a row of 168; in a
    // window 240 wide both then move right by 36.
    int rowWidth = 0;
    for (const std::string& text : request.buttons) {
        const std::string shown = withoutKeyMark(text);
        const int w = std::max(kButtonMinWidth, textWidth(shown, kTextPixels) + kButtonPadding);
        layout.buttons.push_back({rowWidth, 0, w, kButtonHeight, shown});
        rowWidth += w + kButtonGap;
    }
    // Takes off the gap after the last button; with no buttons that would give -8, hence the lower
    // bound.
    rowWidth = std::max(0, rowWidth - kButtonGap);
    layout.width = std::max({kMinWidth, textRight + 2 * kMargin, rowWidth + 2 * kMargin});
    // The last line already added its line gap to y, so that is taken back before the wider gap is
    // put in.
    const int buttonsTop = parts.empty() ? kMargin : y - kLineGap + kButtonsGap;
    for (MessageBoxLayout::Button& button : layout.buttons) {
        button.x += (layout.width - rowWidth) / 2;
        button.y = buttonsTop;
    }
    layout.height = buttonsTop + (layout.buttons.empty() ? 0 : kButtonHeight) + kMargin;
    return layout;
}

namespace {

// The window an event is for; 0 for none.
Uint32 windowOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    // SDL numbers no window 0, so events without a window, such as those of joysticks and fingers,
    // never count as the box's.
    default: return 0;
    }
}

// The box's window and what the player did in it.
class Box {
public:
    Box(const DialogRequest& request, SDL_Window* parent)
        : closeResult_(request.closeResult), layout_(layOutMessageBox(request))
    {
        SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout_.width, layout_.height};
        if (parent) {
            // Over the middle of the window it belongs to, inside the screen.
            SDL_Rect over{}, screen{};
            SDL_GetWindowPosition(parent, &over.x, &over.y);
            SDL_GetWindowSize(parent, &over.w, &over.h);
            // For a parent at x = 100 that is 640 wide, a box 240 wide goes to 100 + 400 / 2 =
            // 300.
            place.x = over.x + (over.w - place.w) / 2;
            place.y = over.y + (over.h - place.h) / 2;
            const int display = SDL_GetWindowDisplayIndex(parent);
            if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &screen) == 0) {
                // A box larger than the screen would put the upper bound below the lower one,
                // which std::clamp does not allow; the inner maximum pins such a box to the left
                // or top edge instead.
                place.x = std::clamp(place.x, screen.x, std::max(screen.x, screen.x + screen.w - place.w));
                place.y = std::clamp(place.y, screen.y, std::max(screen.y, screen.y + screen.h - place.h));
            }
        }
        // A dialog to the window manager: no buttons to size it, kept above
        // the window it belongs to.
        const char* const kindBefore = SDL_GetHint(SDL_HINT_X11_WINDOW_TYPE);
        // Copied because setting the hint frees the string that SDL_GetHint returned.
        const std::string kind = kindBefore ? kindBefore : "";
        SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
        // SDL reads the window type hint while creating the window, so the hint is put back right
        // after and later windows are not made dialogs. The window starts hidden so that its tie
        // to the parent is set before it appears.
        window_ = SDL_CreateWindow(request.title.c_str(), place.x, place.y, place.w, place.h, SDL_WINDOW_HIDDEN);
        if (kindBefore)
            SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, kind.c_str());
        else
            SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
        if (!window_)
            return;
        id_ = SDL_GetWindowID(window_);
        if (parent)
            SDL_SetWindowModalFor(window_, parent);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        paint();
    }
    ~Box()
    {
        // Without a window the id is still 0, and the filter below would then throw out every
        // queued event that windowOf ties to no window, SDL_QUIT among them.
        if (!window_)
            return;
        SDL_DestroyWindow(window_);
        // What its going away said of it concerns no one else.
        SDL_FilterEvents([](void* id, SDL_Event* event) { return windowOf(*event) == *static_cast<Uint32*>(id) ? 0 : 1; },
                         &id_);
    }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    bool made() const { return window_ != nullptr; }
    unsigned id() const { return id_; }
    bool done() const { return answer_.has_value(); }
    // Gives the close result for as long as nothing was chosen.
    int answer() const { return answer_.value_or(closeResult_); }
    void close() { answer_ = closeResult_; }

    bool owns(const SDL_Event& event) const { return windowOf(event) == id_; }

    void handle(const SDL_Event& event)
    {
        const int count = static_cast<int>(layout_.buttons.size());
        switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                close();
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                paint();
            break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE:
                // With no buttons the focus names nothing, so these keys do nothing and the box
                // ends by Escape or by being closed.
                if (count > 0)
                    answer_ = focus_;
                break;
            case SDLK_ESCAPE: close(); break;
            case SDLK_TAB: moveFocus((event.key.keysym.mod & KMOD_SHIFT) ? -1 : 1); break;
            case SDLK_RIGHT:
            case SDLK_DOWN: moveFocus(1); break;
            case SDLK_LEFT:
            case SDLK_UP: moveFocus(-1); break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A left press that misses the buttons sets pressed_ to -1, so a later release over
            // one does not choose it.
            if (event.button.button == SDL_BUTTON_LEFT && (pressed_ = buttonAt(event.button.x, event.button.y)) >= 0) {
                focus_ = pressed_;
                paint();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A button answers on release, and only over the one that was pressed; moving off it
            // first cancels the choice but leaves the focus there.
            if (event.button.button == SDL_BUTTON_LEFT && pressed_ >= 0 &&
                buttonAt(event.button.x, event.button.y) == pressed_)
                answer_ = pressed_;
            pressed_ = -1;
            break;
        default:
            break;
        }
    }

private:
    void moveFocus(int step)
    {
        const int count = static_cast<int>(layout_.buttons.size());
        if (count == 0)
            return;
        // Adding the count keeps the remainder from going negative: with three buttons, a step
        // back from 0 gives (0 - 1 + 3) % 3 = 2.
        focus_ = (focus_ + step + count) % count;
        paint();
    }

    int buttonAt(int x, int y) const
    {
        for (size_t i = 0; i < layout_.buttons.size(); ++i) {
            const MessageBoxLayout::Button& b = layout_.buttons[i];
            if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
                return static_cast<int>(i);
        }
        return -1;
    }

    void paint()
    {
        const int w = layout_.width, h = layout_.height;
        // The whole picture is drawn anew each time, which also wipes the focus mark from the
        // button that had it before.
        frame_.assign(static_cast<size_t>(w) * h, kFaceColour);
        const Image32 image{frame_.data(), w, h, w};
        for (const MessageBoxLayout::Line& line : layout_.lines)
            drawText(image, line.x, line.y, line.text, kTextPixels, 0x000000, false, w - kMargin / 2);
        for (size_t i = 0; i < layout_.buttons.size(); ++i) {
            const MessageBoxLayout::Button& b = layout_.buttons[i];
            drawPushButton(image, b.x, b.y, b.w, b.h, b.text, kTextPixels, static_cast<int>(i) == focus_);
        }
        // Asked for at each paint and not stored, because SDL replaces the surface when the
        // window's size changes.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface)
            return;
        SDL_LockSurface(surface);
        // The surface may have another pixel format or size than the frame, so the pixels are
        // converted and the smaller of both sizes is used.
        SDL_ConvertPixels(std::min(w, surface->w), std::min(h, surface->h), SDL_PIXELFORMAT_RGB888, frame_.data(),
                          w * 4, surface->format->format, surface->pixels, surface->pitch);
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window_);
    }

    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
    int closeResult_;
    MessageBoxLayout layout_;
    int focus_ = 0;
    int pressed_ = -1;
    // Empty while the box is open. A separate empty state is needed because the close result may
    // be any number, a button's index included.
    std::optional<int> answer_;
    std::vector<std::uint32_t> frame_;
};

// The player's input to the other windows, which a box keeps from them.
bool isInput(Uint32 type)
{
    // Asked only after the box has taken its own events. Devices being added or removed are not
    // listed, so the game still learns of them afterwards.
    switch (type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTEDITING: case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
    case SDL_JOYAXISMOTION: case SDL_JOYBALLMOTION: case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN: case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP:
    case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

bool isMainWindow(Uint32 windowId)
{
    const Window* main = mainWindow();
    return main && SDL_GetWindowID(main->sdl) == windowId;
}

// Whether the program was asked to end (SIGTERM, or the main window closed)
// and the game has yet to see it: a box would only stand in the way.
bool endAsked()
{
    SDL_PumpEvents();
    SDL_Event waiting[256];
    // Peeking leaves the events queued, so the game still finds them. An error gives a negative
    // count, and the loop then looks at nothing.
    const int count = SDL_PeepEvents(waiting, 256, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (waiting[i].type == SDL_QUIT ||
            (waiting[i].type == SDL_WINDOWEVENT && waiting[i].window.event == SDL_WINDOWEVENT_CLOSE &&
             isMainWindow(waiting[i].window.windowID)))
            return true;
    return false;
}

}  // namespace

std::optional<int> runMessageBox(const DialogRequest& request)
{
    if (!onEventThread())
        return std::nullopt;
    useNativeWindowSurfaces();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::nullopt;
    // Declared before the box and so destroyed after it: the window goes while video is still up.
    // SDL counts these starts, so video that was already running stays on, and each return below
    // gives back the one taken here.
    struct VideoHold {
        ~VideoHold() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    } hold;
    // Events an earlier box put back count too, so a request to end seen under one box also
    // answers the next, until the game reads its queue.
    if (endAsked())
        return request.closeResult;

    Window* main = mainWindow();
    // A hidden main window is no parent; the box is then centred on the screen.
    SDL_Window* parent = main && (SDL_GetWindowFlags(main->sdl) & SDL_WINDOW_SHOWN) ? main->sdl : nullptr;
    std::vector<SDL_Event> kept;  // for the game, once the box is gone
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    int answer = request.closeResult;
    {
        // The block ends the box's life before the cursor is restored and the kept events are
        // queued again.
        Box box(request, parent);
        if (!box.made())
            return std::nullopt;
        SDL_ShowCursor(SDL_ENABLE);
        if (messageBoxShown)
            messageBoxShown(box.id());
        while (!box.done()) {
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, 100))
                continue;
            // Must come before the input test, which would otherwise drop the box's own keys and
            // clicks.
            if (box.owns(event)) {
                box.handle(event);
                continue;
            }
            if (isInput(event.type))
                continue;
            // Kept even when acted on below, so the game sees the same quit, close or size event
            // itself.
            kept.push_back(event);
            if (event.type == SDL_QUIT) {
                box.close();
            } else if (event.type == SDL_WINDOWEVENT && main && isMainWindow(event.window.windowID)) {
                switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: box.close(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Painted again from what it showed last, if anything.
                    forgetShownPicture(*main, false);
                    // refreshWindow would create a renderer if there were none; without one there
                    // is no picture to bring back.
                    if (main->renderer)
                        refreshWindow(main);
                    break;
                default: break;
                }
            }
        }
        answer = box.answer();
    }
    SDL_ShowCursor(cursor);
    // Added as they came, without passing the event watchers a second time.
    if (!kept.empty())
        SDL_PeepEvents(kept.data(), static_cast<int>(kept.size()), SDL_ADDEVENT, 0, 0);
    return answer;
}

}  // namespace host
