// Where the main window's messages come from: SDL's event queue, an input
// script, or a test's own list.
#pragma once

#include "host/win_defs.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace host {

class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes the next message that is due; false when there is none now.
    virtual bool next(WinMsg& out) = 0;
};

// A fixed list of messages, handed out in order (tests).
class ListEventSource : public EventSource {
public:
    void push(WinMsg message) { messages_.push_back(message); }
    bool next(WinMsg& out) override
    {
        if (messages_.empty())
            return false;
        out = messages_.front();
        messages_.pop_front();
        return true;
    }

private:
    std::deque<WinMsg> messages_;
};

// The messages of a key press or release as the window receives them: the
// key message with the extended bit, and for Backspace, Tab, Enter and
// Escape presses the character message that follows. `key` is a key-table
// index (virtual key, plus 0x100 when extended).
void appendKeyMessages(std::deque<WinMsg>& out, std::uint32_t key, bool down, bool repeat, bool altDown);

// The messages of the window gaining or losing the focus: the application
// becomes active and the window takes the focus, or the other way round.
void appendFocusMessages(std::deque<WinMsg>& out, bool gained);

// The window's messages: SDL's events, followed by those of the input
// script that the environment variable MIRTHWICK_INPUT_SCRIPT names (its
// times read from nowMs). Problems with the script go to `report`.
std::unique_ptr<EventSource> openEventSources(void* window, std::function<std::uint32_t()> nowMs,
                                             const std::function<void(const std::string&)>& report);

}  // namespace host
