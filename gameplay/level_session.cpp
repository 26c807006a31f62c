#include "gameplay/level_session.h"

#include "engine/ascii_case.h"
#include "engine/data_names.h"
#include "engine/display.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/level_header.h"
#include "engine/level_info.h"
#include "engine/macro.h"
#include "engine/palette.h"
#include "engine/sprite_library.h"
#include "engine/tile_set.h"
#include "gamedata/cd_player.h"
#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/command_line.h"
#include "gameplay/event_spawner.h"
#include "gameplay/find_data_file.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/input_bindings.h"
#include "gameplay/level_snapshot.h"
#include "gameplay/movement_tuning.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_death.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

i32 LevelPosterTotal = 0;
i32 LevelOskarTotal = 0;
i32 LevelFilmCanTotal = 0;
i32 FirstLevelFlag = 0;
void (*RunLevelHook)() = GameLoop;

namespace {

constexpr u32 kMusicNameMax = 62;
char musicName[kMusicNameMax + 1] = "";

const char* const kFirstLevels[] = {"EBridgeA", "MBridgeA", "HBridgeA"};

// Level names come from saves, level files and the level rules: copied
// with bounds, cut where they do not fit.
void setLevelName(std::string_view name)
{
    size_t length = std::min(name.size(), sizeof CurrentLevelName - 1);
    std::memcpy(CurrentLevelName, name.data(), length);
    CurrentLevelName[length] = '\0';
}

DataStore& playerData() { return *GetGlobalData(); }

std::string storedLevelName() { return playerData().Get("game", "levelName", DataValue()).AsString(); }

bool isGameOver(i32 player)
{
    GlobalDataManager* store = GetPlayerGlobalData(player);
    return !store || store->Get("game", "over", DataValue()).AsBool();
}

bool inNetworkSession() { return GetMPlay()->m_inSession != 0; }

void logPlayer() { logPrintf("\n**Player%d**\n", CurrentPlayer); }

// Front-end frames until a screen hands control back (or the program is
// asked to end).
void runFrontEnd()
{
    while (!frontEndServices.GuiDone() && !winQuitFlag && QuitReason != QUIT_PROGRAM) {
        frontEndServices.RunGuiFrame();
        PumpSession(true);
    }
}

void forEachLocalPlayer(void (*body)())
{
    i32 current = CurrentPlayer;
    for (CurrentPlayer = 1; CurrentPlayer <= std::clamp(NumLocalPlayers, 1, kMaxLocalPlayers); ++CurrentPlayer)
        body();
    CurrentPlayer = current;
}

void chooseLevel()
{
    if (LoadSlot > 0) {
        setLevelName(GetSaveLoadManager()->GetSlotLevel(LoadSlot));
    } else if (FirstLevelFlag) {
        forEachLocalPlayer([] {
            if (!CurrentLevelName[0] && Difficulty >= DIFFICULTY_EASY && Difficulty <= DIFFICULTY_HARD)
                setLevelName(kFirstLevels[Difficulty]);
            playerData().Set("game", "levelName", DataValue::FromString(CurrentLevelName));
        });
    }
    if (HotSeatChange)
        setLevelName(storedLevelName());
}

// The macro file is named after the level, with the macro extension.
void nameMacroFile()
{
    for (char* c = CurrentLevelName; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    std::string name = CurrentLevelName;
    size_t extension = name.find(".Q7L");
    if (extension != std::string::npos)
        name.replace(extension, 4, ".Q7M");
    else
        name += ".Q7M";
    MacroFileName = name;
}

void placePlayer()
{
    winUpdate();
    bool oneView = ViewportCount == 1;
    PlayerStart start = oneView ? FindPlayerStart(0) : PickStartPosition(0);
    LocalPlayer.m_x = LocalPlayer.m_spawnX = start.x;
    LocalPlayer.m_y = LocalPlayer.m_spawnY = start.y;
    if (start.tag) {
        LocalPlayer.m_startTag = static_cast<i32>(start.tag);
        LocalPlayer.m_baseObject = start.base;
    }
    SpawnAroundPlayer();
    InitPlayerForLevel(0);
    if (!oneView)
        LocalPlayer.m_bonusTime = 0;
}

bool validLevelSlot(i32 index) { return index >= 0 && index < kLevelSlots; }

// A stored game that cannot be rebuilt: the level that was loaded plays from
// its start, and the player is told why.
void sayNotRestored()
{
    winMessage("The stored game in %s cannot be restored; the level starts from its beginning", CurrentLevelName);
}

// Back from a bonus or detour level: the store taken when the player went
// in comes back, and with it the level and place he left, keeping what he
// earned meanwhile. A store that is missing or does not rebuild the level
// is said, and the player's store stays as it was.
bool returnFromSideLevel(bool keepHealth)
{
    DataStore& store = playerData();
    DataBlob oldLevel = store.Get("player", "oldLevel", DataValue()).AsBlob();
    DataStore check(".", "");
    MemFile checkFile(oldLevel.data, static_cast<size_t>(oldLevel.size));
    if (oldLevel.size == 0 || !check.ReadBinary(checkFile)) {
        logPrintf("No stored level to return to");
        sayNotRestored();
        return false;
    }

    Tplayer& p = LocalPlayer;
    i32 index = p.m_levelIndex;
    bool hasCounters = validLevelSlot(index);
    i32 visitItems = p.m_visitItems, lives = p.m_lives, hudScore = p.m_hudScore;
    i32 score = hasCounters ? p.m_levelScore[index] : 0, posters = hasCounters ? p.m_levelPosters[index] : 0;
    i32 oskars = hasCounters ? p.m_levelOskars[index] : 0, filmCans = hasCounters ? p.m_levelFilmCans[index] : 0;
    i32 health = p.m_health;

    // The restore reads the store it rebuilds from: the old one goes in, and
    // the one it replaced comes back when the level cannot be rebuilt.
    MemFile kept;
    store.WriteBinary(kept);
    store.Clear();
    MemFile file(oldLevel.data, static_cast<size_t>(oldLevel.size));
    store.ReadBinary(file);
    if (!GetSaveLoadManager()->RestorePlayerGame()) {
        store.Clear();
        MemFile back(kept.Detach());
        store.ReadBinary(back);
        sayNotRestored();
        return false;
    }
    store.Set("player", "oldLevel", DataValue::FromBlob(DataBlob()));

    p.m_visitItems = visitItems;
    p.m_lives = lives;
    p.m_hudScore = hudScore;
    if (validLevelSlot(p.m_levelIndex) && hasCounters) {
        p.m_levelScore[p.m_levelIndex] = score;
        p.m_levelPosters[p.m_levelIndex] = posters;
        p.m_levelOskars[p.m_levelIndex] = oskars;
        p.m_levelFilmCans[p.m_levelIndex] = filmCans;
    }
    if (keepHealth)
        p.m_health = static_cast<i8>(health & 0xff);
    return true;
}

// What entering the level means for the game; false when a save slot was
// to be loaded and could not be.
bool enterLevel()
{
    Tplayer& p = LocalPlayer;
    if (LoadSlot > 0) {
        if (!GetSaveLoadManager()->LoadGame(LoadSlot))
            return false;
        // A slot whose snapshot is not whole would start the level from its
        // beginning as if it were the saved game.
        if (!GetSaveLoadManager()->RestorePlayerGame()) {
            winMessage("Saved game %d cannot be loaded", LoadSlot);
            return false;
        }
        // A loaded game is not a new one: the next level start returns from
        // a bonus or detour level or changes the turn as the saved game asks,
        // rather than store the level as every player's first.
        FirstLevelFlag = 0;
    } else if (FirstLevelFlag) {
        FirstLevelFlag = 0;
        forEachLocalPlayer([] { GetSaveLoadManager()->StorePlayerGame(); });
    } else if (HotSeatChange) {
        HotSeatChange = 0;
        if (!GetSaveLoadManager()->RestorePlayerGame())
            sayNotRestored();
    } else if (LevelManager::IsBonusLevel(CurrentLevelName)) {
        ResetLevelTimer();
        p.m_bonusState = 1;
        p.m_bonusTime = 3000;
    } else if (p.m_bonusState == 2) {
        returnFromSideLevel(false);
        p.m_bonusState = 3;
    } else if (LevelManager::IsDetourLevel(CurrentLevelName)) {
        p.m_detourState = 1;
    } else if (p.m_detourState == 2) {
        returnFromSideLevel(true);
        p.m_detourState = 3;
    }
    return true;
}

void setLevelTotals()
{
    const LevelManager& rules = *GetLevelManager();
    i32 index = LocalPlayer.m_levelIndex;
    LevelPosterTotal = rules.GetPosters(index);
    LevelOskarTotal = rules.GetOskars(index);
    LevelFilmCanTotal = rules.GetFilmCans(index);
}

void changeTurn()
{
    if (!HotSeatChange || NumLocalPlayers < 2)
        return;
    playerData().Set("game", "levelName", DataValue::FromString(CurrentLevelName));
    i32 players = std::min(NumLocalPlayers, kMaxLocalPlayers);
    i32 played = CurrentPlayer;
    do
        CurrentPlayer = CurrentPlayer % players + 1;
    while (isGameOver(CurrentPlayer) && CurrentPlayer != played);
    if (isGameOver(CurrentPlayer)) {
        QuitReason = QUIT_GAME_OVER;
        HotSeatChange = 0;  // nobody is left to take the turn
    }
    logPlayer();
}

void showEnding()
{
    GetSaveLoadManager()->StorePlayerGame();
    frontEndServices.EnterMenuVideoMode();
    frontEndServices.ShowEnding();
    runFrontEnd();
    frontEndServices.LeaveMenuVideoMode();
    playerData().Set("game", "over", DataValue::FromBool(true));
    if (NumLocalPlayers < 2) {
        QuitReason = QUIT_ALL_PLAYERS_DONE;
        return;
    }
    i32 played = CurrentPlayer;
    CurrentPlayer = CurrentPlayer % std::min(NumLocalPlayers, kMaxLocalPlayers) + 1;
    if (!isGameOver(CurrentPlayer)) {
        HotSeatChange = 1;
    } else {
        CurrentPlayer = played;
        QuitReason = QUIT_ALL_PLAYERS_DONE;
    }
}

// A level of a network match is followed by its board, whatever world
// either level lies in: the match's next level is the host's choice, which
// comes with his start of it while the board shows, never the level file's
// successor. A board left without one leaves the match.
void completeMatchLevel(MultiplayerSession& session)
{
    session.FinishLevel();
    QuitReason = QUIT_PLAYING;
    CurrentLevelName[0] = '\0';
    LocalPlayer.m_visitItems = 0;
    playerData().Clear();
    frontEndServices.EnterScoreboard();
    runFrontEnd();
    frontEndServices.LeaveMenuVideoMode();
    if (QuitReason == QUIT_PLAYING && !CurrentLevelName[0])
        QuitReason = QUIT_TO_MENU;
}

void completeLevel()
{
    MultiplayerSession& session = *GetMPlay();
    if (session.m_inSession && !HotSeatChange && LoadSlot <= 0) {
        completeMatchLevel(session);
        return;
    }
    QuitReason = QUIT_PLAYING;
    if (HotSeatChange || LoadSlot > 0)
        return;
    // A world's scoreboard follows its last level; a level of no world has
    // no results to show.
    if (LocalPlayer.m_levelIndex >= 0 && LevelManager::GetWorld(CurrentLevelName) != LocalPlayer.m_levelIndex) {
        LocalPlayer.m_visitItems = 0;
        playerData().Clear();
        frontEndServices.EnterScoreboard();
        runFrontEnd();
        frontEndServices.LeaveMenuVideoMode();
    }
    // "END" belongs to no world, so it comes after a scoreboard, except
    // from a level that belongs to no world either: it still ends the game.
    if (QuitReason == QUIT_PLAYING && equalsIgnoringCase(std::string_view(CurrentLevelName).substr(0, 3), "END"))
        showEnding();
}

// A sprite and sound library that the level needs and that did not load
// ends the level's load, naming it: its characters or objects would play
// without their animations. `before`: what did not load for the level
// before its load began.
bool levelLibrariesLoaded(const LevelLibraryReport& before)
{
    const LevelLibraryReport report = EndLevelLibraries();
    const std::string& why = report.fault.empty() ? before.fault : report.fault;
    if (why.empty()) {
        // Missing animations leave those objects undrawn; the level plays.
        const std::string& missing = report.missing.empty() ? before.missing : report.missing;
        if (!missing.empty())
            winMessage("Level file %s: %s", CurrentLevelFile().c_str(), missing.c_str());
        return true;
    }
    UnloadLevel();
    winMessage("Level file %s could not be loaded: %s", CurrentLevelFile().c_str(), why.c_str());
    QuitReason = QUIT_PROGRAM;
    winSetExitCode(kExitError);
    return false;
}

void endGame()
{
    QuitReason = QUIT_TO_MENU;
    CurrentLevelName[0] = '\0';
    frontEndServices.EnterMenuVideoMode();
    frontEndServices.ShowFinalScoreboard(1);
    runFrontEnd();
    frontEndServices.LeaveMenuVideoMode();
}

}  // namespace

void PlayGame()
{
    LoadMovementTuning();
    // The player's character is the first level's to load.
    BeginLevelLibraries();
    InitPlayerForGame(0);
    LevelLibraryReport character = EndLevelLibraries();
    SetVideoModeRules(-1);
    FirstLevelFlag = 1;
    // A game that ended on a change of turn left the flag set; a new game
    // has no turn to change.
    HotSeatChange = 0;
    if (NumLocalPlayers > 1)
        logPlayer();

    do {
        StopCdMusic();
        frontEndServices.ShowWaitScreen();
        chooseLevel();
        GameTicks = 0;
        FrameCounter = 0;
        BeginLevelLibraries();
        if (!LoadLevelFiles()) {
            EndLevelLibraries();
            break;
        }
        frontEndServices.HideWaitScreen();
        LayoutViewports();
        if (MacroRecording)
            nameMacroFile();
        InitLevelObjects();
        placePlayer();
        InitHud();
        if (!levelLibrariesLoaded(std::exchange(character, LevelLibraryReport())))
            break;
        bool fromSlot = LoadSlot > 0;
        if (!enterLevel()) {
            // The slot was refused, saying so: the front end comes back.
            LoadSlot = 0;
            QuitReason = QUIT_TO_MENU;
            break;
        }
        if (!fromSlot)
            StoreCheckpoint();
        setLevelTotals();

        LoadSlot = 0;
        ClearScreens();
        ApplyPalette();
        RunLevelHook();
        ClearScreens();

        changeTurn();
        if (QuitReason == QUIT_LEVEL_COMPLETE)
            completeLevel();
        if (QuitReason == QUIT_GAME_OVER || QuitReason == QUIT_ALL_PLAYERS_DONE)
            endGame();
    } while (QuitReason == QUIT_PLAYING && !winQuitFlag);

    if (IsNetServer)
        SetVideoModeRules(-1);
    FlushInput();
    ClearCaptionImages();
    logPrintf("Frame rates: min=%d, max=%d", FrameRateMin, FrameRateMax);
}

std::string CurrentLevelFile()
{
    std::string fileName = CurrentLevelName;
    if (fileName.find(".lvl") == std::string::npos && fileName.find(".LVL") == std::string::npos)
        fileName += ".lvl";
    return fileName;
}

bool LoadLevelFiles()
{
    u32 start = winGetTimeMs();
    QuitReason = QUIT_PLAYING;
    UnloadLevel();
    ForgetPlayerLevelData();
    if (NumLocalPlayers <= 1 || !HotSeatChange) {
        DataBlob oldLevel = playerData().Get("player", "oldLevel", DataValue()).AsBlob();
        playerData().Clear();
        if (oldLevel.size > 0)
            playerData().Set("player", "oldLevel", DataValue::FromBlob(oldLevel));
    }

    const std::string fileName = CurrentLevelFile();
    char name[FILE_NAME_MAX + 1] = "", path[FILE_NAME_MAX + 1] = "";
    std::string where;
    bool found = fileName.size() <= FILE_NAME_MAX && IsSafeDataName(fileName);
    if (found) {
        std::memcpy(name, fileName.c_str(), fileName.size() + 1);
        found = FindDataFile(name, path, sizeof path, &where) != DATA_FILE_MISSING;
    }
    // A level or tile set that cannot be played ends the run as a failure.
    if (!found) {
        winMessage("Level file %s not found", fileName.c_str());
        QuitReason = QUIT_PROGRAM;
        winSetExitCode(kExitError);
        return false;
    }

    // A level or tile set that does not load is not played half-loaded.
    if (i32 result = LoadLevel(name, where.c_str())) {
        logPrintf("LoadLevel returns %d", result);
        if (result == kBaseObjectsDamaged)
            winMessage("Level file %s could not be loaded: its base-object file %s is damaged", fileName.c_str(),
                       DamagedBaseObjectFile().c_str());
        else
            winMessage("Level file %s could not be loaded", fileName.c_str());
        QuitReason = QUIT_PROGRAM;
        winSetExitCode(kExitError);
        return false;
    }
    // The name lives in the level's header, which the unload clears.
    const std::string tileSet = LevelInfoBlock.tileSetName();
    if (i32 result = LoadTileSet(tileSet.c_str())) {
        logPrintf("LoadTileSet returns %d", result);
        UnloadLevel();
        winMessage("Tile set %s could not be loaded from %s", tileSet.c_str(), WithExtension(tileSet, ".til").c_str());
        QuitReason = QUIT_PROGRAM;
        winSetExitCode(kExitError);
        return false;
    }
    // The level's music module is read now, so that a damaged one ends the
    // game before play, not when it first plays after a death.
    const std::string music = LevelInfoBlock.musicName();
    if (!music.empty() && std::strncmp(music.c_str(), musicName, kMusicNameMax) != 0) {
        sndUnloadMusic();
        LoadMusicFile(music.c_str());
    }
    logPrintf("LEVEL: Level load including auxilirary functions took %u msec", winGetTimeMs() - start);
    logPrintf(" ");
    return true;
}

bool LoadMusicFile(const char* name)
{
    char found[FILE_NAME_MAX + 1] = "", path[FILE_NAME_MAX + 1] = "";
    if (!name || std::strlen(name) > FILE_NAME_MAX || !IsSafeDataName(name))
        return false;
    std::strcpy(found, name);
    if (FindDataFile(found, path) == DATA_FILE_MISSING)
        return false;
    size_t length = std::min<size_t>(std::strlen(name), kMusicNameMax);
    std::memcpy(musicName, name, length);
    musicName[length] = '\0';
    return sndLoadMusic(found);
}

const char* CurrentMusicName() { return musicName; }

GameDataHooks LevelSessionDataHooks()
{
    return {&CurrentPlayer,   &NumLocalPlayers,        &Difficulty,
            CurrentLevelName, sizeof CurrentLevelName, inNetworkSession,
            StoreLevelSnapshot, RestoreLevelSnapshot};
}
