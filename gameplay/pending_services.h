// Services that the main routine and the configuration call whose own modules
// are still being written. Each has a stand-in in pending_services.cpp that
// does the least its callers need; each goes to its own module when that is
// built, and this file goes when it is empty.
#pragma once

#include "platform/types.h"
#include "platform/video.h"

// Display modes, viewports and frames (engine).
void InitEngine();
bool SetVideoModeRules(i32 depthMask);
bool SetVideoMode(VidMode* mode);
[[noreturn]] void SetVideoModeFatal(VidMode* mode);
i32 SetVideoModeWithFallback(VidMode* mode);
void LogVideoMode(VidMode* mode);
void ClearScreens();

#include "engine/level_data.h"
#include "engine/level_file.h"

// Language strings and the program folder (engine).
void LoadLanguage(i32 index);
void FreeLanguage();
i32 SetProgramDirectory();


// CD music (gamedata).
class CCdPlayer {
public:
    // Opens the drive and starts the worker thread; notifyWindow gets the
    // drive's notifications.
    void Init(void* notifyWindow);
    // Puts the drive's volume back and asks the worker to end.
    void Shutdown();
    bool Close();
    bool HasWorkerThread() const;
    void WaitForWorkerThread();
};
extern CCdPlayer CdPlayer;
void StopCdMusic();
void PlayCdTrack(int track);
void PlayLevelMusic();

// The per-player data stores, save slots and level rules (gamedata).
void CreateGlobalDataManagers();
void DestroyGlobalDataManagers();
void CreateSaveLoadManager();
void DestroySaveLoadManager();
void CreateLevelManager();
void DestroyLevelManager();

// The local player's record (gameplay): the character asked for at start, and
// the music volume that a respawn puts back.
void SetPlayerStartTag(i32 tag);
extern i32 RememberedMusicVolume;

// The level session (gameplay): one game, from the hand-over by the front end
// or the command line until it returns with QuitReason 2 or 4.
void PlayGame();
