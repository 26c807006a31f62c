#include "gameplay/main_prog.h"

#include "engine/display.h"
#include "engine/language.h"
#include "engine/level_data.h"
#include "engine/program_folder.h"
#include "engine/sprite_queue.h"
#include "gamedata/cd_player.h"
#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/app_info.h"
#include "gameplay/command_line.h"
#include "gameplay/config_file.h"
#include "gameplay/find_data_file.h"
#include "gameplay/framework_services.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/main_window_proc.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/stored_files.h"
#include "host/named_mutex.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "platform/window.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr u32 VIDEO_MEMORY_KB_SHIFT = 10;

// Set when the start-up check took "MirthwickMutex" for this run, before the
// platform wrote its log; MainProg then finds it taken by this copy.
bool mutexTakenAtStart = false;

host::NamedMutex createGameMutex()
{
    return host::createNamedMutex("MirthwickMutex");
}

// Sets the 640x480 start-up mode at the given depth; failing is fatal. The
// kind is the one the platform's switches ("-windowed", "-fullscreen",
// "-safe") or the stored "Last VideoMode" asked for, any kind when neither
// did: a request of any kind alone would always pick the full screen.
void setStartMode(u8 bitsPerPixel)
{
    VidMode mode = {};
    mode.width = 640;
    mode.height = 480;
    mode.bpp = bitsPerPixel;
    mode.kind = vidRequestedMode.kind;
    mode.access = VAM_SIMPLE;
    LogVideoMode(&mode);
    bool set = SetVideoMode(&mode);
    if (!set && mode.kind != VIDMODE_ANY) {
        // A stored kind that no mode of this machine has.
        mode.kind = VIDMODE_ANY;
        LogVideoMode(&mode);
        set = SetVideoMode(&mode);
    }
    if (!set) {
        logPrintf("Initial video mode crashed!\n");
        SetVideoModeFatal(&mode);
    }
    logPrintf("Video mode changed ok");
    logPrintf("%s", "");
}

// The framework's code for the screen's 16-bit format; 5-6-5 unless the
// green mask says 5-5-5.
i32 resourcePixelFormat()
{
    return vidCurrentMode.greenMask == 0x03E0 ? RESOURCE_PIXELS_555 : RESOURCE_PIXELS_565;
}

void logVideoMemory()
{
    VidMemInfo memory = {};
    if (!vidGetVideoMemory(&memory))
        return;
    std::string agp = "N/A";
    char line[160];
    if (memory.agpTotal) {
        std::snprintf(line, sizeof line, "%uKb (%uKb Free)", memory.agpTotal >> VIDEO_MEMORY_KB_SHIFT,
                      memory.agpFree >> VIDEO_MEMORY_KB_SHIFT);
        agp = line;
    }
    logPrintf("VID:     Video memory %uKb (%uKb Free), AGP memory %s", memory.localTotal >> VIDEO_MEMORY_KB_SHIFT,
              memory.localFree >> VIDEO_MEMORY_KB_SHIFT, agp.c_str());
}

void startUp()
{
    if (FallbackDataFolder[0])
        frameworkServices.AddSearchPath(FallbackDataFolder);
    frameworkServices.CreateResourceManager();
    InstallMainWndProc();
    GetMPlay()->Start();
    winUpdate();

    SetProgramDirectory();
    LoadLanguage(-1);
    SetVideoModeRules(-1);
    setStartMode(16);
    frameworkServices.SetResourcePixelFormat(resourcePixelFormat());
    setStartMode(8);
    logVideoMemory();
    ClearScreens();
    InitEngine();

    ParseCommandLine();
    LoadConfig();
    if (sndMusicOn)
        cdPlayer.Init(winMainWnd);

    frontEndServices.StartGuiManager();
    CreateGlobalDataManagers();
    CreateSaveLoadManager();
    CreateLevelManager();
    if (NumLocalPlayers == 0)
        frontEndServices.EnterMenuVideoMode();
}

bool mayPlay() { return QuitReason != QUIT_PROGRAM && !winQuitFlag; }

// Front end and level session take turns until the player quits.
void runLoop()
{
    for (;;) {
        if (NumLocalPlayers == 0) {
            frontEndServices.RunGuiFrame();
            PumpSession(false);
            if (frontEndServices.GuiDone()) {
                frontEndServices.LeaveMenuVideoMode();
                if (mayPlay())
                    PlayGame();
            }
        } else if (mayPlay()) {
            CurrentPlayer = 1;
            PlayGame();
        }

        if (QuitReason == QUIT_TO_MENU) {
            frontEndServices.ShowMainMenu();
            frontEndServices.EnterMenuVideoMode();
            QuitReason = QUIT_PLAYING;
            NumLocalPlayers = 0;
            CurrentPlayer = 1;
        } else if (QuitReason == QUIT_PROGRAM) {
            return;
        }
        if (winQuitFlag)
            return;
    }
}

[[noreturn]] void shutDown()
{
    ClearScreens();
    UnloadLevel();
    frontEndServices.StopGuiManager();
    if (cdPlayer.HasWorker()) {
        cdPlayer.Shutdown();
        cdPlayer.WaitForWorker();
        cdPlayer.Close();
    }
    DestroyGlobalDataManagers();
    DestroySaveLoadManager();
    DestroyLevelManager();

    regWriteInt("VideoSize", "Width", static_cast<i32>(vidGameWidth));
    regWriteInt("VideoSize", "Height", static_cast<i32>(vidGameHeight));
    regWriteInt("VideoSize", "BPP", static_cast<i32>(vidBitsPerPixel));
    regFlush();
    // A network game's difficulty is the lobby's, never the player's choice.
    if (Difficulty == DIFFICULTY_NETWORK)
        Difficulty = DIFFICULTY_MEDIUM;
    SaveConfig();

    frameworkServices.DeleteResourceManager();
    GetMPlay()->Leave();
    FreeLanguage();
    winShowSystemCursor(true);
    winShutdown();
}

}  // namespace

const char* GameCopyCheck()
{
    switch (createGameMutex()) {
    case host::NamedMutex::Created:
        mutexTakenAtStart = true;
        return nullptr;
    case host::NamedMutex::AlreadyExists:
        return "Mirthwick is already running.";
    case host::NamedMutex::Failed:
        break;
    }
    return "Mirthwick cannot tell whether another copy of it is running (its lock file in XDG_RUNTIME_DIR "
           "cannot be opened), so it does not start.";
}

int MainProg()
{
    bool taken = std::exchange(mutexTakenAtStart, false) || createGameMutex() == host::NamedMutex::Created;
    if (!taken)
        return -1;
    startUp();
    runLoop();
    shutDown();
}

PlatformHooks GamePlatformHooks()
{
    return {
        .appInfo = &GameAppInfo,
        .mainProg = MainProg,
        .isStoredFileName = IsStoredFileName,
        .copyCheck = GameCopyCheck,
    };
}
