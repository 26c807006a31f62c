#include "frontend/screen_classes.h"

#include "frontend/exit_scr.h"
#include "frontend/final_scoreboard_scr.h"
#include "frontend/hscore_scr.h"
#include "frontend/main_menu.h"
#include "frontend/replay_scr.h"
#include "frontend/scoreboard_scr.h"
#include "frontend/screen_ids.h"

namespace {

void setUpHighScores(KGuiWindow* screen, i32 enterName, i32 players)
{
    auto* scores = static_cast<CHScoreScr*>(screen);
    if (players)
        scores->SetPlayer(players);
    scores->SetMode(enterName ? CHScoreScr::kNameEntryMode : CHScoreScr::kListMode);
}

void setUpCounting(KGuiWindow* screen, i32 flag, i32) { static_cast<CSpinBoardScr*>(screen)->ShowTotals(flag); }

void setUpReplay(KGuiWindow* screen, i32 returnTo, i32) { static_cast<CReplayScr*>(screen)->m_returnTo = returnTo; }

ScreenClass screens[static_cast<int>(ScreenKind::Count)] = {
    {"CMainMenu", kMainMenuId, true, RUNTIME_CLASS(CMainMenu), nullptr},
    {"CZoneChatScr", kZoneChatScrId, true, nullptr, nullptr},
    {"CGameMenu", kGameMenuId, true, nullptr, nullptr},
    {"COptionsMenu", kOptionsMenuId, true, nullptr, nullptr},
    {"CLocalNetScr", kLocalNetScrId, true, nullptr, nullptr},
    {"CAboutScr", kAboutScrId, false, nullptr, nullptr},
    {"CHScoreScr", kHighScoreScrId, true, RUNTIME_CLASS(CHScoreScr), setUpHighScores},
    {"CExitScr", kExitScrId, true, RUNTIME_CLASS(CExitScr), nullptr},
    {"CSoundScr", kSoundScrId, true, nullptr, nullptr},
    {"CLoadGameScr", kLoadGameScrId, true, nullptr, nullptr},
    {"CHelpScr", kHelpScrId, true, nullptr, nullptr},
    {"CDiffScr", kDiffScrId, true, nullptr, nullptr},
    {"CGamePadScr", kGamePadScrId, true, nullptr, nullptr},
    {"CKeyBoardScr", kKeyBoardScrId, true, nullptr, nullptr},
    {"CScoreboardScr", kScoreboardScrId, false, RUNTIME_CLASS(CScoreboardScr), setUpCounting},
    {"CFinalScoreboardScr", kFinalScoreboardScrId, false, RUNTIME_CLASS(CFinalScoreboardScr), setUpCounting},
    {"CNetScoreboardScr", kNetScoreboardScrId, false, nullptr, nullptr},
    {"CReplayScr", kReplayScrId, true, RUNTIME_CLASS(CReplayScr), setUpReplay},
    {"CEndingScr", kEndingScrId, true, nullptr, nullptr},
    {"CWaitScr", kWaitScrId, false, nullptr, nullptr},
};

}  // namespace

ScreenClass& ScreenClassOf(ScreenKind kind) { return screens[static_cast<int>(kind)]; }
