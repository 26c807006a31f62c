// The command line on any text, through the platform's switches and the
// game's options: the counts stay in range, and what remains names a level
// only by a plain upper-case file name that exists (or for a server).
#include "gameplay/app_info.h"
#include "gameplay/command_line.h"
#include "gameplay/game_state.h"
#include "gameplay/stored_files.h"
#include "host/paths.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    platformHooks.appInfo = &GameAppInfo;
    platformHooks.isStoredFileName = IsStoredFileName;
    // The command line holds no NUL; what follows one is not part of it.
    std::string line(fuzz::text(data, size).substr(0, 4096));
    line = line.c_str();
    std::strcpy(logFileName, "Mirthwick.log");
    winFreeRaw(winCommandLine);
    winReadSwitches(line.c_str());
    // The log is a plain file of the user folder, none the game keeps.
    std::optional<std::string> log = host::confineToFolder(logFileName);
    if (!log || log->find('/') != std::string::npos || IsStoredFileName(log->c_str()))
        std::abort();

    PlayerCount = ViewportCount = 1;
    NumLocalPlayers = 0;
    ParseCommandLine();
    if (PlayerCount < 1 || PlayerCount > 4 || ViewportCount < 1 || ViewportCount > 4 || NumLocalPlayers < 0 ||
        NumLocalPlayers > 2)
        std::abort();
    const std::string level = CommandLineLevel;
    if (level.find_first_of("\\/") != std::string::npos || level.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
        std::abort();
    if (!level.empty() && !IsNetServer && !fileExists(level.c_str()))
        std::abort();
    if (!level.empty() && level.find('.') == std::string::npos)
        std::abort();
    winFreeRaw(winCommandLine);
    winCommandLine = nullptr;
    QuitReason = QUIT_PLAYING;
    return 0;
}
