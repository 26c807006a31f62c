// SDL's events as the main window's messages.
#include "host/clock.h"
#include "host/event_source.h"
#include "host/input_script.h"
#include "host/key_map.h"
#include "host/posix_file.h"
#include "host/sdl_internal.h"
#include "host/sdl_present.h"
#include "host/sdl_window.h"

#include <algorithm>

namespace host {

namespace {

// A script is a few hundred lines; anything far larger is not one.
constexpr std::size_t kMaxInputScript = 16u << 20;

std::uint32_t mouseButtons(Uint32 state)
{
    std::uint32_t bits = 0;
    if (state & SDL_BUTTON_LMASK)
        bits |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK)
        bits |= MK_RBUTTON;
    if (state & SDL_BUTTON_MMASK)
        bits |= MK_MBUTTON;
    return bits;
}

class SdlEventSource : public EventSource {
public:
    explicit SdlEventSource(Window* window) : window_(window) {}

    bool next(WinMsg& out) override
    {
        pump();
        takeFocusFromWindow();
        SDL_Event event;
        while (pending_.empty() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            convert(event);
        if (pending_.empty())
            return false;
        out = pending_.front();
        pending_.pop_front();
        return true;
    }

private:
    // SDL asks the display and every input device for news, a system call
    // each; asks that follow one another within a millisecond (the game
    // loop's pass and its tick) share one.
    void pump()
    {
        constexpr std::uint64_t kPumpNanoseconds = 1000000;
        const std::uint64_t now = monotonicNanoseconds();
        if (pumped_ && now - lastPump_ < kPumpNanoseconds)
            return;
        pumped_ = true;
        lastPump_ = now;
        SDL_PumpEvents();
    }

    bool ours(Uint32 windowId) const { return window_ && SDL_GetWindowID(window_->sdl) == windowId; }

    // The game learns of the focus from these messages only. A gain that
    // never reached it (a window manager's focus change that SDL passed
    // over, a focus event of a wait that did not pass it on) would keep it
    // inactive for good: whenever the window has the focus and the game
    // was last told otherwise, it is told again. A driver without a screen
    // gives no window the focus; the game starts active and stays so.
    void tellFocus(bool gained)
    {
        appendFocusMessages(pending_, gained);
        focusTold_ = gained;
    }
    void takeFocusFromWindow()
    {
        if (!focusTold_ && window_ && (SDL_GetWindowFlags(window_->sdl) & SDL_WINDOW_INPUT_FOCUS))
            tellFocus(true);
    }

    void post(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0)
    {
        pending_.push_back(WinMsg{msg, wParam, lParam});
    }

    // The system cursor shows over the strip and its popups, and over the
    // frame as the game asks.
    void updateCursor(bool overStrip)
    {
        bool show = overStrip || window_->strip.isOpen() || window_->frameCursorVisible;
        if ((SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) != show)
            SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }

    // The strip's look changed: draw it again.
    void stripChanged()
    {
        updateCursor(true);
        refreshWindow(window_);
    }

    void mouse(std::uint32_t msg, int x, int y, Uint32 state)
    {
        int fx = 0, fy = 0;
        if (windowToFrame(*window_, x, y, fx, fy))
            post(msg, mouseButtons(state), makeLParam(static_cast<unsigned>(fx), static_cast<unsigned>(fy)));
    }

    // Whether a new size is one the program set itself (and the sizes it set
    // before it, whose events are past); only other sizes come from the
    // user dragging an edge, which the window snaps as it goes.
    bool requestedByProgram(int width, int height)
    {
        auto& sizes = window_->requestedSizes;
        auto match = std::find(sizes.begin(), sizes.end(), std::make_pair(width, height));
        if (match == sizes.end())
            return false;
        sizes.erase(sizes.begin(), match + 1);
        return true;
    }

    void convertWindowEvent(const SDL_WindowEvent& e)
    {
        switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            Uint32 flags = SDL_GetWindowFlags(window_->sdl);
            if (!window_->fullScreen && !(flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) &&
                !requestedByProgram(e.data1, e.data2)) {
                sizing_ = windowRect(window_);
                sizing_.right = sizing_.left + e.data1;
                sizing_.bottom = sizing_.top + e.data2;
                post(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<std::intptr_t>(&sizing_));
            }
            SDL_Rect area = frameArea(*window_);
            post(WM_SIZE, (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 makeLParam(static_cast<unsigned>(area.w), static_cast<unsigned>(area.h)));
            // A new size leaves nothing of the picture (followWindowSize):
            // it is painted again at once, also where no new frame follows
            // (a paused level).
            post(WM_PAINT);
            break;
        }
        case SDL_WINDOWEVENT_SHOWN:
            forgetShownPicture(*window_, false);
            takeFocusFromWindow();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            forgetShownPicture(*window_, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            post(WM_SYSCOMMAND, SC_MINIMIZE);
            post(WM_SIZE, SIZE_MINIMIZED);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            forgetShownPicture(*window_, false);
            post(WM_SYSCOMMAND, SC_RESTORE);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            forgetShownPicture(*window_, false);
            post(WM_PAINT);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            tellFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (window_->strip.isOpen()) {
                window_->strip.close(pending_);
                stripChanged();
            }
            tellFocus(false);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            post(WM_MOUSEMOVE, mouseButtons(SDL_GetMouseState(nullptr, nullptr)), makeLParam(0xFFFF, 0xFFFF));
            break;
        case SDL_WINDOWEVENT_CLOSE:
            post(WM_CLOSE);
            break;
        default:
            break;
        }
    }

    void convert(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT:
            post(WM_CLOSE);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The texture may have lost the rows it held: the next frame is
            // uploaded whole.
            window_->frameStale = true;
            break;
        case SDL_WINDOWEVENT:
            if (ours(event.window.windowID))
                convertWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (!ours(event.key.windowID))
                break;
            bool down = event.type == SDL_KEYDOWN;
            if (down && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && window_->strip.escape(pending_)) {
                stripChanged();
                break;
            }
            std::uint32_t key = keyFromScancode(event.key.keysym.scancode, (event.key.keysym.mod & KMOD_NUM) != 0);
            if (key)
                appendKeyMessages(pending_, key, down, event.key.repeat != 0, (SDL_GetModState() & KMOD_ALT) != 0);
            break;
        }
        case SDL_TEXTINPUT:
            if (ours(event.text.windowID))
                appendTextMessages(pending_, event.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (!ours(event.motion.windowID))
                break;
            if (window_->strip.mouseMove(event.motion.x, event.motion.y, pending_)) {
                if (window_->strip.isOpen())
                    stripChanged();
                else
                    updateCursor(true);
                break;
            }
            updateCursor(false);
            heldButtons_ = event.motion.state;
            mouse(WM_MOUSEMOVE, event.motion.x, event.motion.y, event.motion.state);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!ours(event.button.windowID))
                break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            int x = event.button.x, y = event.button.y;
            // A click inside the window is the player's sign that it has
            // the focus, whatever the events before said.
            if (down && !focusTold_)
                tellFocus(true);
            // The buttons as they were at this event: a click shorter than a
            // frame has both its press and its release queued, and the state
            // now would already show the button up when the press is read.
            const Uint32 button = SDL_BUTTON(event.button.button);
            heldButtons_ = down ? (heldButtons_ | button) : (heldButtons_ & ~button);
            const Uint32 state = heldButtons_;
            bool taken = event.button.button == SDL_BUTTON_LEFT &&
                         (down ? window_->strip.mouseDown(x, y, pending_) : window_->strip.mouseUp(x, y, pending_));
            if (taken) {
                stripChanged();
                break;
            }
            std::uint32_t msg = 0;
            switch (event.button.button) {
            case SDL_BUTTON_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
            case SDL_BUTTON_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
            case SDL_BUTTON_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
            default: break;
            }
            if (msg)
                mouse(msg, x, y, state);
            break;
        }
        default:
            break;
        }
    }

    Window* window_;
    std::deque<WinMsg> pending_;
    bool pumped_ = false;
    std::uint64_t lastPump_ = 0;
    Uint32 heldButtons_ = 0;
    WinRect sizing_;
    bool focusTold_ = true;  // the game starts active
};

// SDL's events first, then the script's.
class MergedEventSource : public EventSource {
public:
    void add(std::unique_ptr<EventSource> source) { sources_.push_back(std::move(source)); }
    bool next(WinMsg& out) override
    {
        for (auto& source : sources_)
            if (source->next(out))
                return true;
        return false;
    }

private:
    std::vector<std::unique_ptr<EventSource>> sources_;
};

}  // namespace

void appendKeyMessages(std::deque<WinMsg>& out, std::uint32_t key, bool down, bool repeat, bool altDown)
{
    std::uint32_t vk = key & 0xFF;
    std::uint32_t flags = 1;
    if (key & kExtendedKey)
        flags |= KF_EXTENDED;
    if (altDown)
        flags |= 1u << 29;
    if (!down)
        flags |= KF_UP | KF_REPEAT;
    else if (repeat)
        flags |= KF_REPEAT;
    bool system = altDown || vk == VK_MENU || vk == VK_F1 + 9;
    std::uint32_t msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back(WinMsg{msg, vk, static_cast<std::intptr_t>(flags)});
    if (down && !altDown && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
        out.push_back(WinMsg{WM_CHAR, vk, 1});
}

void appendFocusMessages(std::deque<WinMsg>& out, bool gained)
{
    if (gained) {
        out.push_back(WinMsg{WM_ACTIVATEAPP, 1, 0});
        out.push_back(WinMsg{WM_SETFOCUS, 0, 0});
    } else {
        out.push_back(WinMsg{WM_KILLFOCUS, 0, 0});
        out.push_back(WinMsg{WM_ACTIVATEAPP, 0, 0});
    }
}

std::unique_ptr<EventSource> openEventSources(void* window, std::function<std::uint32_t()> nowMs,
                                             const std::function<void(const std::string&)>& report)
{
    auto merged = std::make_unique<MergedEventSource>();
    merged->add(std::make_unique<SdlEventSource>(asWindow(window)));
    if (const char* path = inputScriptPath()) {
        std::string text, why;
        if (!readRegularFile(path, text, kMaxInputScript, &why)) {
            report(std::string("cannot read the input script ") + path + " (" + why + ")");
        } else {
            std::vector<std::string> errors;
            auto events = parseInputScript(text, errors);
            for (const std::string& error : errors)
                report(std::string("input script ") + path + ", " + error);
            merged->add(std::make_unique<ScriptEventSource>(std::move(events), std::move(nowMs)));
        }
    }
    return merged;
}

}  // namespace host
