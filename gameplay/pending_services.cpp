// Stand-ins for services that are still being written; see the header.
#include "gameplay/pending_services.h"

#include "gameplay/command_line.h"
#include "gameplay/error_report.h"
#include "gameplay/game_state.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"

#include <cstring>
#include <string>

void CreateGlobalDataManagers() {}
void DestroyGlobalDataManagers() {}
void CreateSaveLoadManager() {}
void DestroySaveLoadManager() {}
void CreateLevelManager() {}
void DestroyLevelManager() {}

// Loads the level that the command line named (or the first one of the
// difficulty) and returns to the front end, as a game that ended would.
void PlayGame()
{
    std::strcpy(CurrentLevelName, CommandLineLevel);
    if (!CurrentLevelName[0]) {
        static const char* const firstLevels[] = {"EBridgeA", "MBridgeA", "HBridgeA"};
        if (Difficulty >= 0 && Difficulty < 3)
            std::strcpy(CurrentLevelName, firstLevels[Difficulty]);
    }
    u32 start = winGetTimeMs();
    QuitReason = QUIT_PLAYING;
    UnloadLevel();
    std::string fileName = CurrentLevelName;
    if (fileName.find(".lvl") == std::string::npos && fileName.find(".LVL") == std::string::npos)
        fileName += ".lvl";
    if (!fileExists(fileName.c_str())) {
        winMessage("Level file %s not found", fileName.c_str());
        QuitReason = QUIT_PROGRAM;
        return;
    }
    if (i32 result = LoadLevel(fileName.c_str()))
        logPrintf("LoadLevel returns %d", result);
    logPrintf("LEVEL: Level load including auxilirary functions took %u msec", winGetTimeMs() - start);
    logPrintf(" ");
    QuitReason = QUIT_TO_MENU;
}
