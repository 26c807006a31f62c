// The screens the launchers make: for each, its class, window id, whether
// it is built from a "menu.ini" template, and the set-up its launcher gives
// it once it is made. A screen plugs in by putting its class (and its
// set-up) into its entry in screen_classes.cpp; until then its launcher
// reports that the screen is missing.
#pragma once

#include "framework/runtime_class.h"

#include <string>

class KGuiWindow;

enum class ScreenKind : int {
    MainMenu,         // CMainMenu
    ZoneChat,         // CZoneChatScr, the lobby room: the main menu in a session
    GameMenu,         // CGameMenu; set-up (question, 0): SetConfirm(question)
    OptionsMenu,      // COptionsMenu
    LocalNet,         // CLocalNetScr, the network choice
    About,            // CAboutScr
    HighScores,       // CHScoreScr; set-up (enterName, players): SetPlayer(players) when players, SetMode(enterName)
    Exit,             // CExitScr
    Sound,            // CSoundScr
    LoadGame,         // CLoadGameScr; set-up (saveMode, 0): SetSaveMode(saveMode)
    Help,             // CHelpScr
    Difficulty,       // CDiffScr
    GamePad,          // CGamePadScr
    KeyBoard,         // CKeyBoardScr
    Scoreboard,       // CScoreboardScr; set-up (arg, 0): ShowTotals(arg)
    FinalScoreboard,  // CFinalScoreboardScr; set-up (arg, 0): ShowTotals(arg)
    NetScoreboard,    // CNetScoreboardScr; set-up (final, 0): SetFinal(1) when final
    Replay,           // CReplayScr; set-up (returnTo, 0): its return-to field
    Ending,           // CEndingScr
    Wait,             // CWaitScr, "Loading..."
    Count,
};

struct ScreenClass {
    const char* name;  // the class's name, for reports
    i32 id;            // the window id, and the template's when fromTemplate
    bool fromTemplate;
    const CRuntimeClass* runtimeClass;  // null while the screen is not built
    // What the launcher hands the new screen, or null for nothing.
    void (*setUp)(KGuiWindow* screen, i32 a, i32 b);
    // For a screen that sets its pictures up in code: why the screen as set
    // up cannot be shown, naming the file ("" when it can); null for none.
    std::string (*missing)(const KGuiWindow* screen) = nullptr;
};

// The entry of a kind. Tests may change an entry and put it back.
ScreenClass& ScreenClassOf(ScreenKind kind);
// The entry whose class the window is of; null for none (or no window).
const ScreenClass* ScreenClassOfWindow(const KGuiWindow* window);
