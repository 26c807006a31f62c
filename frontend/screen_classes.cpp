#include "frontend/screen_classes.h"

#include "frontend/exit_scr.h"
#include "frontend/main_menu.h"
#include "frontend/screen_ids.h"

namespace {

ScreenClass screens[static_cast<int>(ScreenKind::Count)] = {
    {"CMainMenu", kMainMenuId, true, RUNTIME_CLASS(CMainMenu), nullptr},
    {"CZoneChatScr", kZoneChatScrId, true, nullptr, nullptr},
    {"CGameMenu", kGameMenuId, true, nullptr, nullptr},
    {"COptionsMenu", kOptionsMenuId, true, nullptr, nullptr},
    {"CLocalNetScr", kLocalNetScrId, true, nullptr, nullptr},
    {"CAboutScr", kAboutScrId, false, nullptr, nullptr},
    {"CHScoreScr", kHighScoreScrId, true, nullptr, nullptr},
    {"CExitScr", kExitScrId, true, RUNTIME_CLASS(CExitScr), nullptr},
    {"CSoundScr", kSoundScrId, true, nullptr, nullptr},
    {"CLoadGameScr", kLoadGameScrId, true, nullptr, nullptr},
    {"CHelpScr", kHelpScrId, true, nullptr, nullptr},
    {"CDiffScr", kDiffScrId, true, nullptr, nullptr},
    {"CGamePadScr", kGamePadScrId, true, nullptr, nullptr},
    {"CKeyBoardScr", kKeyBoardScrId, true, nullptr, nullptr},
    {"CScoreboardScr", kScoreboardScrId, false, nullptr, nullptr},
    {"CFinalScoreboardScr", kFinalScoreboardScrId, false, nullptr, nullptr},
    {"CNetScoreboardScr", kNetScoreboardScrId, false, nullptr, nullptr},
    {"CReplayScr", kReplayScrId, true, nullptr, nullptr},
    {"CEndingScr", kEndingScrId, true, nullptr, nullptr},
    {"CWaitScr", kWaitScrId, false, nullptr, nullptr},
};

}  // namespace

ScreenClass& ScreenClassOf(ScreenKind kind) { return screens[static_cast<int>(kind)]; }
