// The input script: a test seam that feeds the main window timed input from
// a file named by MIRTHWICK_INPUT_SCRIPT. One event a line, "TIME VERB ARGS"
// with TIME in milliseconds since start; '#' starts a comment:
//   keydown KEY | keyup KEY     KEY an SDL key name in any case, or 0x125
//   text TEXT                   typed characters (UTF-8, Latin-1 kept)
//   mouse X Y                   pointer position in game pixels
//   button N down|up            1 left, 2 middle, 3 right
//   joyaxis N VALUE             axis N (0 X, 1 Y, 2 R, 3 V) of joystick 0
//   joybutton N down|up         button N (from 0) of joystick 0
//   shot FILE.bmp               save the next presented frame
//   focus lost|gained           the window loses or regains the focus
//   joystick removed|added      joystick 0 is unplugged or plugged in again
//   quit                        close the window
// A line "after TEXT" (no time) makes the lines that follow, up to the next
// "after", wait for a log line that contains TEXT (letter case ignored);
// their times then count from that line. Each "after" is watched once the
// one before it has been seen, so a script can follow the game from level
// to level and screen to screen.
// With MIRTHWICK_FAST=1 the clocks run from the script instead of the wall
// clock: every tick is due as soon as the last frame is drawn.
#pragma once

#include "host/event_source.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host {

struct ScriptEvent {
    enum class Verb { KeyDown, KeyUp, Text, Mouse, Button, JoyAxis, JoyButton, Shot, Focus, Joystick, Quit, After };
    std::uint32_t time = 0;    // ms from the start, or from the section's log line
    std::uint32_t section = 0; // 0 before the first after line, then one more per such line
    Verb verb = Verb::Quit;
    std::uint32_t key = 0;     // key-table index of key verbs
    int a = 0, b = 0;          // X and Y, or N and VALUE
    bool down = false;         // pressed, focus gained, joystick added
    std::string text;          // text, the shot's file, or the awaited log text in lower case
};

// Parses a script; events come out section by section, each section's
// "after" first and its events sorted by time (lines of equal time in file
// order). Lines that do not parse are reported and left out.
std::vector<ScriptEvent> parseInputScript(const std::string& text, std::vector<std::string>& errors);

// The character messages of UTF-8 text; characters beyond Latin-1 are left
// out. Text that is not UTF-8 is taken as Latin-1, as X hands it over where
// no input method runs.
void appendTextMessages(std::deque<WinMsg>& out, const char* utf8);

class ScriptEventSource : public EventSource {
public:
    ScriptEventSource(std::vector<ScriptEvent> events, std::function<std::uint32_t()> nowMs);
    ~ScriptEventSource() override;
    bool next(WinMsg& out) override;

    // A line of the log, which may be the one the next "after" waits for.
    // Any thread may call it.
    void sawLogLine(const char* line);

private:
    void play(const ScriptEvent& event);
    void takeSeenSection();
    bool due(const ScriptEvent& event);

    std::vector<ScriptEvent> events_;
    size_t nextEvent_ = 0;
    std::function<std::uint32_t()> nowMs_;
    std::deque<WinMsg> pending_;
    std::uint32_t buttons_ = 0;
    int x_ = 0, y_ = 0;
    bool altDown_ = false;
    // The sections begun so far and the times their log lines came.
    std::vector<std::uint32_t> sectionStart_{0};
    size_t watched_ = 0;  // the index of the "after" watched for, or past the end
    std::atomic<size_t> sectionsSeen_{0};  // log lines come whose sections have not begun
    std::mutex watchMutex_;
};

// Hands a log line to the running script, if any.
void scriptSawLogLine(const char* line);

// The script file named by MIRTHWICK_INPUT_SCRIPT, or null.
const char* inputScriptPath();
// MIRTHWICK_FAST=1 together with a script.
bool scriptedTimeRequested();

}  // namespace host
