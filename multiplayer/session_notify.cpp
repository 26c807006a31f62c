/*
 * Holds the default receivers of what the session reports: texts are flattened to one line and
 * logged, until other functions are put in the two pointers at the end.
 */
#include "multiplayer/session_notify.h"

#include "gameplay/command_line.h"
#include "platform/log.h"

#include <string>

namespace {

// A text from the session as one log line: line ends go, the rest is kept.
std::string oneLine(const char* text)
{
    // A std::string must not be built from null, so null becomes an empty line.
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return line;
}

constexpr SessionNotifications kLogging = {
    [](const char* line) { logPrintf("NET: chat: %s", oneLine(line).c_str()); },
    [] { logPrintf("NET: players changed"); },
    [](const char* level) { logPrintf("NET: start level \"%s\"", oneLine(level).c_str()); },
    [] { logPrintf("NET: slots changed"); },
    [] {},
    [] { IntroEnabled = 0; },
};

void logDebugText(const char* text)
{
    const std::string line = oneLine(text);
    if (!line.empty())
        logPrintf("NET: %s", line.c_str());
}

}  // namespace

SessionNotifications sessionNotifications = kLogging;

void (*SessionDebugOutput)(const char* text) = logDebugText;
