/*
 * Parses a line-based script into events and plays them, when due, as window messages or as
 * joystick and shot calls. Lines with "after" cut the script into sections, whose times count from
 * when their log line was noticed. Log lines reach the source through runningScript; sawLogLine
 * only counts the sections they open, and next() gives those a start time and plays what is due.
 * Messages wait in pending_, since one event may yield several or none.
 */
#include "host/input_script.h"

#include "host/joystick.h"
#include "host/key_map.h"
#include "host/sdl_present.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <tuple>

namespace host {

namespace {

// The source constructed last, until it is destroyed; log lines go to it.
std::atomic<ScriptEventSource*> runningScript{nullptr};

// The whole word must be a number within the limits, or out stays as it was. Base 0 also takes
// hexadecimal and octal: "0x10" is 16 and "010" is 8.
bool parseInt(const std::string& word, long low, long high, int& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 0);
    if (*end != '\0' || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

// One of two words: `on` becomes true for the first, false for the second.
bool parseEither(const std::string& word, const char* first, const char* second, bool& on)
{
    if (word == first || word == second) {
        on = word == first;
        return true;
    }
    return false;
}

bool parseUpDown(const std::string& word, bool& down)
{
    return parseEither(word, "down", "up", down);
}

// What separates the words of a line: the white space that >> skips.
constexpr const char* kBlank = " \t\r\v\f\n";

std::string withoutTrailingBlanks(std::string text)
{
    // For a text of blanks only, npos + 1 wraps to 0 and everything is erased.
    text.erase(text.find_last_not_of(kBlank) + 1);
    return text;
}

std::string lowered(std::string text)
{
    // The cast matters: tolower is undefined for the negative values a plain char can have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One line without its comment; false with a reason when it does not parse.
bool parseLine(const std::string& line, ScriptEvent& event, std::string& reason)
{
    std::istringstream words(line);
    std::string timeWord, verb;
    words >> timeWord >> verb;
    if (lowered(timeWord) == "after") {
        event.verb = ScriptEvent::Verb::After;
        // Skips the indent and the 5 letters of "after", so "after  Level Loaded" leaves "level
        // loaded". It is kept in lower case because sawLogLine searches a lowered line for it.
        std::string rest = line.substr(line.find_first_not_of(kBlank) + 5);
        rest.erase(0, rest.find_first_not_of(kBlank));
        event.text = lowered(withoutTrailingBlanks(rest));
        if (event.text.empty())
            reason = "after what";
        return !event.text.empty();
    }
    int time = 0;
    if (!parseInt(timeWord, 0, 0x7FFFFFFF, time)) {
        reason = "bad time";
        return false;
    }
    event.time = static_cast<std::uint32_t>(time);
    verb = lowered(verb);
    std::string rest;
    // Takes the rest of the line in one piece, so that typed text and shot names keep their inner
    // blanks.
    std::getline(words >> std::ws, rest);
    rest = withoutTrailingBlanks(rest);
    std::istringstream args(rest);
    std::string first, second, extra;
    // A third word lands in extra, which lets the verbs below refuse surplus arguments.
    args >> first >> second >> extra;

    using Verb = ScriptEvent::Verb;
    if (verb == "keydown" || verb == "keyup") {
        event.verb = verb == "keydown" ? Verb::KeyDown : Verb::KeyUp;
        event.key = keyFromName(rest.c_str());
        if (!event.key)
            reason = "unknown key";
        return event.key != 0;
    }
    if (verb == "text") {
        event.verb = Verb::Text;
        // An empty text is accepted and types nothing, while a shot without its argument is
        // refused.
        event.text = rest;
        return true;
    }
    if (verb == "mouse") {
        event.verb = Verb::Mouse;
        // Positions outside the window's range still parse; play() clamps them.
        if (parseInt(first, -100000, 100000, event.a) && parseInt(second, -100000, 100000, event.b) && extra.empty())
            return true;
    } else if (verb == "button") {
        event.verb = Verb::Button;
        // The range 1 to 3 must hold, as play() uses the number as a table index.
        if (parseInt(first, 1, 3, event.a) && parseUpDown(lowered(second), event.down) && extra.empty())
            return true;
    } else if (verb == "joyaxis") {
        event.verb = Verb::JoyAxis;
        if (parseInt(first, 0, 3, event.a) && parseInt(second, -32768, 32767, event.b) && extra.empty())
            return true;
    } else if (verb == "joybutton") {
        event.verb = Verb::JoyButton;
        if (parseInt(first, 0, 31, event.a) && parseUpDown(lowered(second), event.down) && extra.empty())
            return true;
    } else if (verb == "shot") {
        event.verb = Verb::Shot;
        event.text = rest;
        if (!rest.empty())
            return true;
    } else if (verb == "focus") {
        event.verb = Verb::Focus;
        if (parseEither(lowered(first), "gained", "lost", event.down) && second.empty())
            return true;
    } else if (verb == "joystick") {
        event.verb = Verb::Joystick;
        if (parseEither(lowered(first), "added", "removed", event.down) && second.empty())
            return true;
    } else if (verb == "quit") {
        event.verb = Verb::Quit;
        if (rest.empty())
            return true;
    } else {
        reason = "unknown verb";
        return false;
    }
    // Reached when the verb is known but its arguments do not fit.
    reason = "bad arguments";
    return false;
}

}  // namespace

// A line that does not parse is reported and left out, and the others still play. Line numbers
// count blank lines and comments too.
std::vector<ScriptEvent> parseInputScript(const std::string& text, std::vector<std::string>& errors)
{
    std::vector<ScriptEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::uint32_t section = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A # starts a comment anywhere in the line, even inside the argument of "text".
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        if (line.find_first_not_of(kBlank) == std::string::npos)
            continue;
        ScriptEvent event;
        std::string reason;
        if (parseLine(line, event, reason)) {
            if (event.verb == ScriptEvent::Verb::After) {
                // The "after" belongs to the section it opens; events before the first one form
                // section 0.
                event.time = 0;
                ++section;
            }
            event.section = section;
            events.push_back(std::move(event));
        }
        else
            errors.push_back("line " + std::to_string(number) + ": " + reason);
    }
    // A section's "after" comes first in it, even before events of time 0.
    auto key = [](const ScriptEvent& e) {
        // False sorts before true, which puts the "after" at the head of its section.
        return std::make_tuple(e.section, e.verb != ScriptEvent::Verb::After, e.time);
    };
    // Stable, so events of equal time keep their order in the script. Times 300 and 100, then an
    // "after" and time 50, play as 100, 300, "after", 50.
    std::stable_sort(events.begin(), events.end(),
                     [&](const ScriptEvent& a, const ScriptEvent& b) { return key(a) < key(b); });
    return events;
}

// Decodes UTF-8 and queues one WM_CHAR per character that fits in Latin-1. The bytes C3 BC give 3
// << 6 | 0x3C = 0xFC.
void appendTextMessages(std::deque<WinMsg>& out, const char* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        const unsigned char lead = *p++;
        std::uint32_t code = lead;
        int more = 0;
        if (code >= 0xF0) {
            code &= 0x07;
            more = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            more = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            more = 1;
        } else if (code >= 0x80) {
            continue;   // a stray continuation byte
        }
        const unsigned char* rest = p;
        // The closing zero is no continuation byte, so a sequence cut short cannot lead past the
        // end of the text.
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            code = code << 6 | (*p++ & 0x3F);
        if (more > 0) {
            // No sequence follows: an X server without an input method hands
            // a key's text over in Latin-1 ("\xfc" for the u with diaeresis).
            p = rest;
            code = lead;
        }
        // Drops control characters, 0x7F to 0x9F and everything above 0xFF.
        if (code >= 0x20 && code <= 0xFF && code != 0x7F && (code < 0x80 || code >= 0xA0))
            out.push_back(WinMsg{WM_CHAR, code, 1});
    }
}

ScriptEventSource::ScriptEventSource(std::vector<ScriptEvent> events, std::function<std::uint32_t()> nowMs)
    : events_(std::move(events)), nowMs_(std::move(nowMs))
{
    // The index of the first "after", or the list's size when there is none. It must be set before
    // runningScript is, as log lines may arrive from then on.
    watched_ = static_cast<size_t>(std::find_if(events_.begin(), events_.end(),
                                                [](const ScriptEvent& e) { return e.verb == ScriptEvent::Verb::After; }) -
                                   events_.begin());
    runningScript = this;
    // Only axis and button events switch the joystick to the script; attaching or removing one
    // does not.
    for (const ScriptEvent& event : events_)
        if (event.verb == ScriptEvent::Verb::JoyAxis || event.verb == ScriptEvent::Verb::JoyButton) {
            joystickUseScript();
            break;
        }
}

void ScriptEventSource::play(const ScriptEvent& event)
{
    using Verb = ScriptEvent::Verb;
    switch (event.verb) {
    case Verb::KeyDown:
    case Verb::KeyUp: {
        bool down = event.verb == Verb::KeyDown;
        // The low byte alone is compared, so the extended Alt key counts too. The state changes
        // before the messages are made: Alt's own press is sent with Alt down, its release with
        // Alt up.
        if ((event.key & 0xFF) == VK_MENU)
            altDown_ = down;
        appendKeyMessages(pending_, event.key, down, false, altDown_);
        break;
    }
    case Verb::Text:
        appendTextMessages(pending_, event.text.c_str());
        break;
    case Verb::Mouse:
        // The position is remembered for button events, which carry none of their own.
        x_ = std::clamp(event.a, 0, 0xFFFE);
        y_ = std::clamp(event.b, 0, 0xFFFE);
        pending_.push_back(WinMsg{WM_MOUSEMOVE, buttons_, makeLParam(x_, y_)});
        break;
    case Verb::Button: {
        static constexpr std::uint32_t kBits[4] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
        static constexpr std::uint32_t kDown[4] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
        static constexpr std::uint32_t kUp[4] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
        // Changed before the message is built, so a press includes its own button and a release no
        // longer does.
        buttons_ = event.down ? buttons_ | kBits[event.a] : buttons_ & ~kBits[event.a];
        pending_.push_back(WinMsg{event.down ? kDown[event.a] : kUp[event.a], buttons_, makeLParam(x_, y_)});
        break;
    }
    case Verb::JoyAxis:
        joystickScriptAxis(static_cast<unsigned>(event.a), event.b);
        break;
    case Verb::JoyButton:
        joystickScriptButton(static_cast<unsigned>(event.a), event.down);
        break;
    case Verb::Shot:
        requestShot(event.text);
        break;
    case Verb::Focus:
        appendFocusMessages(pending_, event.down);
        break;
    case Verb::Joystick:
        joystickScriptAttach(event.down);
        break;
    case Verb::Quit:
        pending_.push_back(WinMsg{WM_CLOSE, 0, 0});
        break;
    // Nothing to play: its text has done its work in sawLogLine.
    case Verb::After:
        break;
    }
}

ScriptEventSource::~ScriptEventSource()
{
    ScriptEventSource* self = this;
    // Clears the pointer only if it still leads here, so a source constructed later stays
    // registered. The exchange may overwrite its first argument, hence the local copy.
    runningScript.compare_exchange_strong(self, nullptr);
}

void ScriptEventSource::sawLogLine(const char* line)
{
    // Guards watched_ and the count against takeSeenSection on the main thread. One log line opens
    // at most one section, even if it also holds the next one's text.
    std::lock_guard lock(watchMutex_);
    if (watched_ >= events_.size() || lowered(line).find(events_[watched_].text) == std::string::npos)
        return;
    // The "after" behind it is watched from the next line on, also when
    // that line comes before the main thread has begun this section.
    ++sectionsSeen_;
    // Finds the next "after"; with none left, watched_ becomes the list's size and later lines are
    // ignored.
    size_t after = watched_ + 1;
    while (after < events_.size() && events_[after].verb != ScriptEvent::Verb::After)
        ++after;
    watched_ = after;
}

// The sections whose log lines have come begin now, on the main thread's
// clock.
void ScriptEventSource::takeSeenSection()
{
    if (sectionsSeen_ == 0)
        return;
    std::lock_guard lock(watchMutex_);
    // Adds one start for each section seen, which keeps the list in step with the section numbers.
    for (; sectionsSeen_ > 0; --sectionsSeen_)
        sectionStart_.push_back(nowMs_());
}

bool ScriptEventSource::due(const ScriptEvent& event)
{
    if (event.section >= sectionStart_.size())
        return false;  // its log line has not come yet
    // An "after" is due once its section has a start. For other events the time is added to it:
    // 250 in a section begun at 1000 is due from 1250.
    return event.verb == ScriptEvent::Verb::After || nowMs_() - sectionStart_[event.section] >= event.time;
}

bool ScriptEventSource::next(WinMsg& out)
{
    takeSeenSection();
    // Goes on past events that yield no message, such as joystick ones, until something is queued.
    // An event that is not due holds back all behind it, and one event's messages are handed out
    // before the next event plays.
    while (pending_.empty() && nextEvent_ < events_.size() && due(events_[nextEvent_]))
        play(events_[nextEvent_++]);
    if (pending_.empty())
        return false;
    out = pending_.front();
    pending_.pop_front();
    return true;
}

void scriptSawLogLine(const char* line)
{
    if (ScriptEventSource* script = runningScript.load())
        script->sawLogLine(line);
}

const char* inputScriptPath()
{
    const char* path = std::getenv("MIRTHWICK_INPUT_SCRIPT");
    // An empty variable counts as unset.
    return path && *path ? path : nullptr;
}

bool scriptedTimeRequested()
{
    const char* fast = std::getenv("MIRTHWICK_FAST");
    // Takes exactly "1", and only together with a script.
    return inputScriptPath() && fast && std::strcmp(fast, "1") == 0;
}

}  // namespace host
