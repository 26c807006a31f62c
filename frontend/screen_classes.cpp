#include "frontend/screen_classes.h"

#include "frontend/about_scr.h"
#include "frontend/ending_scr.h"
#include "frontend/exit_scr.h"
#include "frontend/game_menu.h"
#include "frontend/help_scr.h"
#include "frontend/main_menu.h"
#include "frontend/options_menu.h"
#include "frontend/screen_ids.h"
#include "frontend/wait_scr.h"

namespace {

void setUpGameMenu(KGuiWindow* screen, i32 question, i32) { static_cast<CGameMenu*>(screen)->SetConfirm(question); }

ScreenClass screens[static_cast<int>(ScreenKind::Count)] = {
    {"CMainMenu", kMainMenuId, true, RUNTIME_CLASS(CMainMenu), nullptr},
    {"CZoneChatScr", kZoneChatScrId, true, nullptr, nullptr},
    {"CGameMenu", kGameMenuId, true, RUNTIME_CLASS(CGameMenu), setUpGameMenu},
    {"COptionsMenu", kOptionsMenuId, true, RUNTIME_CLASS(COptionsMenu), nullptr},
    {"CLocalNetScr", kLocalNetScrId, true, nullptr, nullptr},
    {"CAboutScr", kAboutScrId, false, RUNTIME_CLASS(CAboutScr), nullptr},
    {"CHScoreScr", kHighScoreScrId, true, nullptr, nullptr},
    {"CExitScr", kExitScrId, true, RUNTIME_CLASS(CExitScr), nullptr},
    {"CSoundScr", kSoundScrId, true, nullptr, nullptr},
    {"CLoadGameScr", kLoadGameScrId, true, nullptr, nullptr},
    {"CHelpScr", kHelpScrId, true, RUNTIME_CLASS(CHelpScr), nullptr},
    {"CDiffScr", kDiffScrId, true, nullptr, nullptr},
    {"CGamePadScr", kGamePadScrId, true, nullptr, nullptr},
    {"CKeyBoardScr", kKeyBoardScrId, true, nullptr, nullptr},
    {"CScoreboardScr", kScoreboardScrId, false, nullptr, nullptr},
    {"CFinalScoreboardScr", kFinalScoreboardScrId, false, nullptr, nullptr},
    {"CNetScoreboardScr", kNetScoreboardScrId, false, nullptr, nullptr},
    {"CReplayScr", kReplayScrId, true, nullptr, nullptr},
    {"CEndingScr", kEndingScrId, true, RUNTIME_CLASS(CEndingScr), nullptr},
    {"CWaitScr", kWaitScrId, false, RUNTIME_CLASS(CWaitScr), nullptr},
};

}  // namespace

ScreenClass& ScreenClassOf(ScreenKind kind) { return screens[static_cast<int>(kind)]; }
