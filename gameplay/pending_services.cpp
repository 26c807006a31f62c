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

void InitEngine()
{
    PlayerCount = 1;
    ViewportCount = 1;
    QuitReason = QUIT_PLAYING;
}

bool SetVideoModeRules(i32) { return true; }

// Takes every request as it is, with a 5-6-5 format at 16 bits.
bool SetVideoMode(VidMode* mode)
{
    bool sixteen = mode->bpp == 16;
    mode->redMask = sixteen ? 0xF800 : 0;
    mode->greenMask = sixteen ? 0x07E0 : 0;
    mode->blueMask = sixteen ? 0x001F : 0;
    vidRequestedMode = *mode;
    vidCurrentMode = *mode;
    vidGameWidth = mode->width;
    vidGameHeight = mode->height;
    vidBitsPerPixel = mode->bpp;
    return true;
}

void SetVideoModeFatal(VidMode* mode)
{
    FatalError("Could not set video mode %ux%ux%u", mode->width, mode->height, mode->bpp);
}

i32 SetVideoModeWithFallback(VidMode* mode)
{
    if (!SetVideoMode(mode)) {
        mode->kind = VIDMODE_ANY;
        if (!SetVideoMode(mode))
            SetVideoModeFatal(mode);
    }
    return 1;
}

void LogVideoMode(VidMode* mode)
{
    logPrintf("Changing video mode to: %ux%ux%u", mode->width, mode->height, mode->bpp);
}

void ClearScreens() {}


void LoadLanguage(i32) {}
void FreeLanguage() {}
i32 SetProgramDirectory() { return 1; }

CCdPlayer CdPlayer;
void CCdPlayer::Init(void*) {}
void CCdPlayer::Shutdown() {}
bool CCdPlayer::Close() { return false; }
bool CCdPlayer::HasWorkerThread() const { return false; }
void CCdPlayer::WaitForWorkerThread() {}
void StopCdMusic() {}
void PlayCdTrack(int) {}
void PlayLevelMusic() {}

void CreateGlobalDataManagers() {}
void DestroyGlobalDataManagers() {}
void CreateSaveLoadManager() {}
void DestroySaveLoadManager() {}
void CreateLevelManager() {}
void DestroyLevelManager() {}

void SetPlayerStartTag(i32) {}
i32 RememberedMusicVolume = 64;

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
