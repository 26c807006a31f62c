#include "frontend/screen_classes.h"

#include "frontend/diff_scr.h"
#include "frontend/exit_scr.h"
#include "frontend/key_board_scr.h"
#include "frontend/load_game_scr.h"
#include "frontend/main_menu.h"
#include "frontend/screen_ids.h"
#include "frontend/sound_scr.h"

namespace {

void setSaveMode(KGuiWindow* screen, i32 saveMode, i32)
{
    static_cast<CLoadGameScr*>(screen)->SetSaveMode(saveMode);
}

ScreenClass screens[static_cast<int>(ScreenKind::Count)] = {
    {"CMainMenu", kMainMenuId, true, RUNTIME_CLASS(CMainMenu), nullptr},
    {"CZoneChatScr", kZoneChatScrId, true, nullptr, nullptr},
    {"CGameMenu", kGameMenuId, true, nullptr, nullptr},
    {"COptionsMenu", kOptionsMenuId, true, nullptr, nullptr},
    {"CLocalNetScr", kLocalNetScrId, true, nullptr, nullptr},
    {"CAboutScr", kAboutScrId, false, nullptr, nullptr},
    {"CHScoreScr", kHighScoreScrId, true, nullptr, nullptr},
    {"CExitScr", kExitScrId, true, RUNTIME_CLASS(CExitScr), nullptr},
    {"CSoundScr", kSoundScrId, true, RUNTIME_CLASS(CSoundScr), nullptr},
    {"CLoadGameScr", kLoadGameScrId, true, RUNTIME_CLASS(CLoadGameScr), setSaveMode},
    {"CHelpScr", kHelpScrId, true, nullptr, nullptr},
    {"CDiffScr", kDiffScrId, true, RUNTIME_CLASS(CDiffScr), nullptr},
    {"CGamePadScr", kGamePadScrId, true, RUNTIME_CLASS(CGamePadScr), nullptr},
    {"CKeyBoardScr", kKeyBoardScrId, true, RUNTIME_CLASS(CKeyBoardScr), nullptr},
    {"CScoreboardScr", kScoreboardScrId, false, nullptr, nullptr},
    {"CFinalScoreboardScr", kFinalScoreboardScrId, false, nullptr, nullptr},
    {"CNetScoreboardScr", kNetScoreboardScrId, false, nullptr, nullptr},
    {"CReplayScr", kReplayScrId, true, nullptr, nullptr},
    {"CEndingScr", kEndingScrId, true, nullptr, nullptr},
    {"CWaitScr", kWaitScrId, false, nullptr, nullptr},
};

}  // namespace

ScreenClass& ScreenClassOf(ScreenKind kind) { return screens[static_cast<int>(kind)]; }
