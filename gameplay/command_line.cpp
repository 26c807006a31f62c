#include "gameplay/command_line.h"

#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

u8 IntroEnabled = 1;
u8 TripleBuffering = 1;
i32 MacroRecording = 0;
i32 IsNetServer = 0;
char CommandLineLevel[FILE_NAME_MAX + 1] = "";

namespace {

// What the options asked for that the configuration would otherwise replace.
struct Choices {
    bool musicOff = false;
    bool effectsOff = false;
    i32 difficulty = -1;
};
Choices choices;
bool levelNotFound = false;
// What the player is told when the named level cannot be played: a line for
// each word that is no option and for the level that is not there.
std::string failure;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Removes count characters at p, moving the rest of the line over them.
void cut(char* p, size_t count) { std::memmove(p, p + count, std::strlen(p + count) + 1); }

// Cuts the option out of the line; whether it was there.
bool takeOption(char* line, const char* option)
{
    char* at = std::strstr(line, option);
    if (!at)
        return false;
    cut(at, std::strlen(option));
    return true;
}

// What remains of the line names the level: its last path component, trimmed,
// with ".lvl" when it has no extension. It is kept only when the file exists,
// except for a server, which is told its level before it has it.
void takeLevelName(const char* rest)
{
    std::string name = rest;
    size_t last = name.find_last_of("\\/");
    if (last != std::string::npos)
        name.erase(0, last + 1);
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && isBlank(name[begin]))
        ++begin;
    while (end > begin && isBlank(name[end - 1]))
        --end;
    name = name.substr(begin, end - begin);
    if (name.empty())
        return;
    if (name.find('.') == std::string::npos)
        name += ".lvl";
    if (name.size() > FILE_NAME_MAX)
        return;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::memcpy(CommandLineLevel, name.c_str(), name.size() + 1);
    if (fileExists(CommandLineLevel)) {
        ViewportCount = PlayerCount;
    } else if (!IsNetServer) {
        logNotice("Level file %s named on the command line not found; it is not played", CommandLineLevel);
        if (failure.empty())  // a word taken for an option says more than the name it made
            failure = "There is no level " + name + " to play.\n";
        CommandLineLevel[0] = '\0';
        levelNotFound = true;
    }
}

// What is left once the options are cut is the level's name; a word in it that
// looks like an option was not one the game knows (or a second difficulty).
void reportLeftOverOptions(const char* rest)
{
    for (const char* c = rest; *c; ++c) {
        if (*c != '-' || (c != rest && !isBlank(c[-1])))
            continue;
        size_t length = 1;
        while (c[length] && !isBlank(c[length]))
            ++length;
        logNotice("Unknown or repeated option %.*s is read as part of the level name", static_cast<int>(length), c);
        failure += std::string(c, length) + " is not an option the game knows, or it is given twice.\n";
    }
}

void parseOptions(char* line)
{
    for (char* c = line; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));

    MacroRecording = 0;
    if (takeOption(line, "-RECORD")) {
        logPrintf("Macro Recording ON\n");
        MacroRecording = 1;
    }
    SetPlayerStartTag(START_TAG_LUMMO);
    EventFilterLevel = 1;
    PlayerCount = 1;

    if (takeOption(line, "-NOINTRO"))
        IntroEnabled = 0;
    if (takeOption(line, "-MUSICOFF")) {
        sndMusicOn = 0;
        choices.musicOff = true;
    }
    if (takeOption(line, "-SOUNDFXOFF")) {
        sndEffectsOn = 0;
        choices.effectsOff = true;
    }
    if (takeOption(line, "-AUDIOOFF"))
        sndEnabled = 0;

    // Up to four players share the screen, but only two take turns with
    // stores of their own: a third or fourth would share the first's.
    i32 players = 0;
    if (GetCommandLineInt("-PLAYER", &players)) {
        players = std::clamp(players, 1, 4);
        PlayerCount = players;
        ViewportCount = players;
        NumLocalPlayers = std::min(players, 2);
    }

    CommandLineLevel[0] = '\0';

    // The first difficulty found wins; the others stay in the line.
    if (takeOption(line, "-HARD"))
        choices.difficulty = DIFFICULTY_HARD;
    else if (takeOption(line, "-MEDIUM"))
        choices.difficulty = DIFFICULTY_MEDIUM;
    else if (takeOption(line, "-EASY"))
        choices.difficulty = DIFFICULTY_EASY;
    if (choices.difficulty >= 0)
        Difficulty = choices.difficulty;

    if (takeOption(line, "-NOTRIPLE"))
        TripleBuffering = 0;

    static const struct {
        const char* option;
        i32 limit;
    } cacheOptions[] = {{"-MAXCACHE128", 128}, {"-MAXCACHE32", 32}, {"-MAXCACHE8", 8}, {"-MAXCACHE2", 2}};
    for (const auto& cache : cacheOptions)
        if (takeOption(line, cache.option))
            TileCacheLimit = cache.limit;

    IsNetServer = 0;
    if (takeOption(line, "-SERVER")) {
        IsNetServer = 1;
        QuitReason = QUIT_SERVER;
    }
    // The network session read these at start-up; they name no level.
    takeOption(line, "-LOBBY");
    takeOption(line, "-HOST");
    i32 unused = 0;
    GetCommandLineInt("-MAXPLAYERS", &unused);
    GetCommandLineInt("-COUNTS", &unused);

    if (std::strlen(line) > 1) {
        reportLeftOverOptions(line);
        takeLevelName(line);
    }
}

}  // namespace

bool GetCommandLineInt(const char* option, i32* out)
{
    *out = 0;
    char* line = winCommandLine;
    char* at = line ? std::strstr(line, option) : nullptr;
    if (!at)
        return false;
    size_t length = std::strlen(option);
    if (std::strlen(at + length) < 2) {
        *at = '\0';
        return true;
    }
    cut(at, length);
    char* end = at;
    long value = std::strtol(at, &end, 10);
    *out = static_cast<i32>(std::clamp<long>(value, INT_MIN, INT_MAX));
    while (isBlank(*end))
        ++end;
    cut(at, static_cast<size_t>(end - at));
    return true;
}

void ParseCommandLine()
{
    SetPlayerStartTag(START_TAG_LUMMO);
    choices = {};
    levelNotFound = false;
    failure.clear();
    if (winCommandLine && *winCommandLine)
        parseOptions(winCommandLine);
    if (!IsNetServer)
        winTakeInstanceLock();
}

void ApplyCommandLineChoices()
{
    if (choices.musicOff)
        sndMusicOn = 0;
    if (choices.effectsOff)
        sndEffectsOn = 0;
    if (choices.difficulty >= 0)
        Difficulty = choices.difficulty;
}

bool CommandLineLevelNotFound()
{
    return levelNotFound;
}

std::string CommandLineFailure()
{
    if (!levelNotFound)
        return {};
    return failure + "\nThe game ends. Start it with /? to see the options it knows.";
}
