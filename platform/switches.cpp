// The platform's command-line switches: found as whole words in a lower-cased
// working copy of the command line and cut out of `winCommandLine`, so that the
// game's own parser never sees them.
#include "host/paths.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

u8 winSafeMode = 0;
u8 logSwitch = 1;
char logFileName[260] = "";
u8 winLogNameTooLong = 0;
u8 logFlushEachLine = 0;
i32 winUseSpy = -1;
u8 winUseNetwork = 1;
i32 vidUseDDrawWindowed = -1;
i32 vidUseDDraw = -1;
u8 vidCheckDDrawMemory = 1;
u8 winUseRegistry = 1;
u8 winUseJoystick = 1;
u8 winUseErrorTrap = 1;
u8 winUseCpuCheck = 1;
char* winCommandLine = nullptr;

namespace {

// Why the name after "-log=" was not taken, for the log; empty when it was.
std::string logNameRefusal;

// Longer command lines are cut here (the system's own limit).
constexpr size_t kMaxCommandLine = 32767;

// Removes `count` characters at `at` from a text of `length` characters.
void cutText(char* text, size_t length, size_t at, size_t count)
{
    std::memmove(text + at, text + at + count, length - at - count + 1);
}

// Cuts the same stretch out of the working copy and, while it still mirrors
// the working copy, out of winCommandLine.
void cutBoth(char* working, size_t at, size_t count)
{
    size_t length = std::strlen(working);
    if (winCommandLine && std::strlen(winCommandLine) == length)
        cutText(winCommandLine, length, at, count);
    cutText(working, length, at, count);
}

bool isWordEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\0';
}

// Why "-log=" may not name a file: it is a plain file name of the user
// folder, not one of the files the game keeps, nor one of the program
// folder's data files, which a log of that name in the user folder would
// hide from later runs. Null when the name will do.
const char* logNameProblem(const std::string& name)
{
    std::optional<std::string> confined = host::confineToFolder(name);
    if (!confined || name.front() == '/' || name.front() == '\\' || confined->find('/') != std::string::npos)
        return "names a place outside the user folder";
    if (platformHooks.isStoredFileName(confined->c_str()))
        return "names a file the game keeps";
    if (!host::findPath(host::programFolder() + "/" + *confined).empty())
        return "names one of the game's data files";
    return nullptr;
}

// "-log=NAME": the name keeps its letter case as typed. An empty, over-long
// or refused name leaves the record's name in place; the switch is cut all
// the same.
void takeLogName(char* working)
{
    const char* found = std::strstr(working, "-log=");
    if (!found)
        return;
    size_t at = static_cast<size_t>(found - working);
    size_t nameAt = at + 5;
    size_t nameEnd = nameAt;
    while (working[nameEnd] != '\0' && working[nameEnd] != ' ')
        ++nameEnd;
    size_t nameLength = nameEnd - nameAt;
    winLogNameTooLong = nameLength >= sizeof logFileName;
    if (winLogNameTooLong)
        logNameRefusal = "is too long";
    if (nameLength > 0 && !winLogNameTooLong) {
        const char* typed = (winCommandLine && std::strlen(winCommandLine) == std::strlen(working)) ? winCommandLine : working;
        std::string name(typed + nameAt, nameLength);
        if (const char* problem = logNameProblem(name)) {
            logNameRefusal = std::string("\"") + name + "\" " + problem;
            std::fprintf(stderr, "%s: \"-log=%s\" %s; logging to %s\n", winAppName(), name.c_str(), problem, logFileName);
        } else {
            std::memcpy(logFileName, name.c_str(), nameLength + 1);
        }
    }
    size_t cut = nameEnd - at + (working[nameEnd] == ' ' ? 1 : 0);
    cutBoth(working, at, cut);
}

struct SwitchRule {
    const char* text;
    void (*apply)();
};

// In the order they are looked for: a later one wins over an earlier one.
const SwitchRule kSwitches[] = {
    {"-safe", [] { winSafeMode = 1; }},
    {"-windowed", [] { vidRequestedMode.kind = VIDMODE_ANYWINDOWED; }},
    {"-fullscreen", [] { vidRequestedMode.kind = VIDMODE_ANYFULLSCREEN; }},
    {"-log", [] { logSwitch = 1; }},
    {"-nolog", [] { logSwitch = 0; }},
    {"-safelog", [] { logFlushEachLine = 1; }},
    {"-spy", [] { winUseSpy = 1; }},
    {"-nospy", [] { winUseSpy = 0; }},
    {"-nosound", [] { sndEnabled = 0; }},
    {"-nodsound", [] { sndUseDirectSound = 0; }},
    {"-nonetwork", [] { winUseNetwork = 0; }},
    {"-noddrawwin", [] { vidUseDDrawWindowed = 0; }},
    {"-noddraw", [] { vidUseDDraw = 0; }},
    {"-noddrawmemcheck", [] { vidCheckDDrawMemory = 0; }},
    {"-noreg", [] { winUseRegistry = 0; }},
    {"-nojoy", [] { winUseJoystick = 0; }},
    {"-noerrtrap", [] { winUseErrorTrap = 0; }},
    {"-nocpucheck", [] { winUseCpuCheck = 0; }},
};

}  // namespace

bool strIsBlank(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t')
            return false;
    return true;
}

bool winFindSwitch(char* text, const char* switchText, bool cut)
{
    size_t length = std::strlen(switchText);
    if (length == 0)
        return false;
    for (char* found = std::strstr(text, switchText); found; found = std::strstr(found + 1, switchText)) {
        if (!isWordEnd(found[length]))
            continue;
        if (cut)
            cutBoth(text, static_cast<size_t>(found - text), length + (found[length] != '\0' ? 1 : 0));
        return true;
    }
    return false;
}

const char* winLogNameRefusal()
{
    return logNameRefusal.empty() ? nullptr : logNameRefusal.c_str();
}

void winReadSwitches(const char* commandLine)
{
    logNameRefusal.clear();
    if (!commandLine)
        commandLine = "";
    size_t length = std::min(std::strlen(commandLine), kMaxCommandLine);
    winCommandLine = static_cast<char*>(winAllocRaw(static_cast<u32>(length + 2)));
    std::memcpy(winCommandLine, commandLine, length);
    winCommandLine[length] = '\0';

    std::string working(winCommandLine, length);
    for (char& c : working)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');

    takeLogName(working.data());
    // Every occurrence is cut, so that none is left for the game's parser.
    for (const SwitchRule& rule : kSwitches)
        while (winFindSwitch(working.data(), rule.text, true))
            rule.apply();

    if (winSafeMode) {
        logPrintf("WIN: Safe mode startup");
        vidRequestedMode.kind = VIDMODE_DIB;
        sndEnabled = 0;
        winUseSpy = 0;
        sndUseDirectSound = 0;
        winUseNetwork = 0;
        winUseJoystick = 0;
        vidUseDDraw = 0;
        vidUseDDrawWindowed = 0;
        winUseCpuCheck = 0;
        winUseErrorTrap = 0;
    }
}
