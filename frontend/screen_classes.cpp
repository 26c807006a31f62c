#include "frontend/screen_classes.h"

#include "frontend/exit_scr.h"
#include "frontend/local_net_scr.h"
#include "frontend/main_menu.h"
#include "frontend/net_scoreboard_scr.h"
#include "frontend/screen_ids.h"
#include "frontend/zone_chat_scr.h"

namespace {

void setFinalBoard(KGuiWindow* screen, i32 final, i32)
{
    if (auto* board = dynamic_cast<CNetScoreboardScr*>(screen); board && final)
        board->SetFinal(1);
}

ScreenClass screens[static_cast<int>(ScreenKind::Count)] = {
    {"CMainMenu", kMainMenuId, true, RUNTIME_CLASS(CMainMenu), nullptr},
    {"CZoneChatScr", kZoneChatScrId, true, RUNTIME_CLASS(CZoneChatScr), nullptr},
    {"CGameMenu", kGameMenuId, true, nullptr, nullptr},
    {"COptionsMenu", kOptionsMenuId, true, nullptr, nullptr},
    {"CLocalNetScr", kLocalNetScrId, true, RUNTIME_CLASS(CLocalNetScr), nullptr},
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
    {"CNetScoreboardScr", kNetScoreboardScrId, false, RUNTIME_CLASS(CNetScoreboardScr), setFinalBoard},
    {"CReplayScr", kReplayScrId, true, nullptr, nullptr},
    {"CEndingScr", kEndingScrId, true, nullptr, nullptr},
    {"CWaitScr", kWaitScrId, false, nullptr, nullptr},
};

}  // namespace

ScreenClass& ScreenClassOf(ScreenKind kind) { return screens[static_cast<int>(kind)]; }
