/*
 * Holds the table that ties each ScreenKind to its window class, id and set-up function, so that a
 * launcher can make a screen without knowing its type. ScreenClassOf finds an entry by kind,
 * ScreenClassOfWindow by the runtime class of an existing window. The set-up functions share one
 * signature, a plain window and two numbers, and each casts the window to the class its table
 * entries create.
 */
#include "frontend/screen_classes.h"

#include "frontend/about_scr.h"
#include "frontend/diff_scr.h"
#include "frontend/ending_scr.h"
#include "frontend/exit_scr.h"
#include "frontend/final_scoreboard_scr.h"
#include "frontend/game_menu.h"
#include "frontend/help_scr.h"
#include "frontend/hscore_scr.h"
#include "frontend/key_board_scr.h"
#include "frontend/load_game_scr.h"
#include "frontend/local_net_scr.h"
#include "frontend/main_menu.h"
#include "frontend/net_scoreboard_scr.h"
#include "frontend/options_menu.h"
#include "frontend/replay_scr.h"
#include "frontend/scoreboard_scr.h"
#include "frontend/screen_ids.h"
#include "frontend/sound_scr.h"
#include "frontend/wait_scr.h"
#include "frontend/zone_chat_scr.h"

namespace {

void setUpHighScores(KGuiWindow* screen, i32 enterName, i32 players)
{
    // The cast is unchecked and holds only because the table pairs this function with CHScoreScr;
    // the same goes for the other static casts here.
    auto* scores = static_cast<CHScoreScr*>(screen);
    // With players 0 the screen keeps the player it already has.
    if (players)
        scores->SetPlayer(players);
    scores->SetMode(enterName ? CHScoreScr::kNameEntryMode : CHScoreScr::kListMode);
}

std::string highScoresMissing(const KGuiWindow* screen)
{
    return static_cast<const CHScoreScr*>(screen)->MissingPicture();
}

// Used by both the Scoreboard and FinalScoreboard entries, hence the cast to the board class they
// share.
void setUpCounting(KGuiWindow* screen, i32 flag, i32) { static_cast<CSpinBoardScr*>(screen)->ShowTotals(flag); }

// CReplayScr::WindowProc reads the value when DONE is chosen: 1 leads to the scoreboard, anything
// else to the final one.
void setUpReplay(KGuiWindow* screen, i32 returnTo, i32) { static_cast<CReplayScr*>(screen)->m_returnTo = returnTo; }

void setUpGameMenu(KGuiWindow* screen, i32 question, i32) { static_cast<CGameMenu*>(screen)->SetConfirm(question); }

void setSaveMode(KGuiWindow* screen, i32 saveMode, i32)
{
    static_cast<CLoadGameScr*>(screen)->SetSaveMode(saveMode);
}

void setFinalBoard(KGuiWindow* screen, i32 final, i32)
{
    // A window of another class is left alone, and final 0 makes no call, so the screen keeps its
    // own initial state.
    if (auto* board = dynamic_cast<CNetScoreboardScr*>(screen); board && final)
        board->SetFinal(1);
}

// Rows are found by position and must follow the order of ScreenKind: GameMenu is 2, so it is the
// third row. A swapped pair would still compile but open the wrong screen. The table is not const
// because ScreenClassOf hands out entries that can be changed.
ScreenClass screens[static_cast<int>(ScreenKind::Count)] = {
    {"CMainMenu", kMainMenuId, true, RUNTIME_CLASS(CMainMenu), nullptr},
    {"CZoneChatScr", kZoneChatScrId, true, RUNTIME_CLASS(CZoneChatScr), nullptr},
    {"CGameMenu", kGameMenuId, true, RUNTIME_CLASS(CGameMenu), setUpGameMenu},
    {"COptionsMenu", kOptionsMenuId, true, RUNTIME_CLASS(COptionsMenu), nullptr},
    {"CLocalNetScr", kLocalNetScrId, true, RUNTIME_CLASS(CLocalNetScr), nullptr},
    {"CAboutScr", kAboutScrId, false, RUNTIME_CLASS(CAboutScr), nullptr},
    {"CHScoreScr", kHighScoreScrId, true, RUNTIME_CLASS(CHScoreScr), setUpHighScores, highScoresMissing},
    {"CExitScr", kExitScrId, true, RUNTIME_CLASS(CExitScr), nullptr},
    {"CSoundScr", kSoundScrId, true, RUNTIME_CLASS(CSoundScr), nullptr},
    {"CLoadGameScr", kLoadGameScrId, true, RUNTIME_CLASS(CLoadGameScr), setSaveMode},
    {"CHelpScr", kHelpScrId, true, RUNTIME_CLASS(CHelpScr), nullptr},
    {"CDiffScr", kDiffScrId, true, RUNTIME_CLASS(CDiffScr), nullptr},
    {"CGamePadScr", kGamePadScrId, true, RUNTIME_CLASS(CGamePadScr), nullptr},
    {"CKeyBoardScr", kKeyBoardScrId, true, RUNTIME_CLASS(CKeyBoardScr), nullptr},
    {"CScoreboardScr", kScoreboardScrId, false, RUNTIME_CLASS(CScoreboardScr), setUpCounting},
    {"CFinalScoreboardScr", kFinalScoreboardScrId, false, RUNTIME_CLASS(CFinalScoreboardScr), setUpCounting},
    {"CNetScoreboardScr", kNetScoreboardScrId, false, RUNTIME_CLASS(CNetScoreboardScr), setFinalBoard},
    {"CReplayScr", kReplayScrId, true, RUNTIME_CLASS(CReplayScr), setUpReplay},
    {"CEndingScr", kEndingScrId, true, RUNTIME_CLASS(CEndingScr), nullptr},
    {"CWaitScr", kWaitScrId, false, RUNTIME_CLASS(CWaitScr), nullptr},
};

}  // namespace

// There is no range check: kind must be a real screen, not Count.
ScreenClass& ScreenClassOf(ScreenKind kind) { return screens[static_cast<int>(kind)]; }

const ScreenClass* ScreenClassOfWindow(const KGuiWindow* window)
{
    if (!window)
        return nullptr;
    // The class must match exactly, so a window of a class derived from a screen's is not found.
    // Entries with a null class are passed over.
    for (const ScreenClass& screen : screens)
        if (screen.runtimeClass && window->GetRuntimeClass() == screen.runtimeClass)
            return &screen;
    return nullptr;
}
