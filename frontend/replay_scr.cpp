/*
 * Builds a row for each played world that has a name, and turns a press on its button into a
 * replay. CreateRows derives the button's id from the row, OnCommand posts a message computed from
 * that id, and WindowProc turns the message back into the world for ReplayWorld. DONE posts
 * kMsgScreenItem instead, and m_returnTo then selects the scoreboard to show.
 */
#include "frontend/replay_scr.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_static_text.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/player_results.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gamedata/level_manager.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(CReplayScr, CMirthwickDialog)

namespace {

constexpr i32 kFirstRowY = 120, kRowStep = 30;
constexpr i32 kWorldX = 29, kScoreX = 250, kFilmCansX = 376, kPostersX = 466, kOskarsX = 546;

std::string ofAll(i32 collected, i32 total) { return std::to_string(collected) + "/" + std::to_string(total); }

}  // namespace

int CReplayScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    CreateRows();
    return 0;
}

KGuiStaticText* CReplayScr::CreateText(i32 x, i32 y, const std::string& text)
{
    auto* window = static_cast<KGuiStaticText*>(
        CreateWindowOfClass(RUNTIME_CLASS(KGuiStaticText), WS_EX_TRANSPARENT, WS_VISIBLE, {x, y, 0, 0}, this, kTextId));
    if (!window)
        return nullptr;
    if (GuiManager)
        window->SetFonts(GuiManager->GetFont15Up(), GuiManager->GetFont15Down());
    window->SetText(text);
    return window;
}

void CReplayScr::CreateRows()
{
    const LevelManager* rules = GetLevelManager();
    // m_rowCount can be set from outside, so kRowCount, the size of m_rows, limits the loop as
    // well.
    for (i32 r = 0; r < m_rowCount && r < kRowCount; ++r) {
        // Only the worlds that have a name can have been played.
        const char* name = GetWorldName(r);
        if (!WorldPlayed(r) || !*name)
            continue;
        // The place depends on the world, not on the rows made so far: world 3 stands at 120 + 30
        // * 3 = 210, and a skipped world leaves a gap.
        const i32 y = kFirstRowY + kRowStep * r;
        Row& row = m_rows[r];
        row.world = CreateTextButton(this, r + 1, kWorldX, y, name);
        row.score = CreateText(kScoreX, y, std::to_string(LocalPlayer.m_levelScore[r]));
        // Without a level manager the total reads 0, as in "2/0".
        row.filmCans = CreateText(kFilmCansX, y, ofAll(LocalPlayer.m_levelFilmCans[r], rules ? rules->GetFilmCans(r) : 0));
        row.posters = CreateText(kPostersX, y, ofAll(LocalPlayer.m_levelPosters[r], rules ? rules->GetPosters(r) : 0));
        row.oskars = CreateText(kOskarsX, y, ofAll(LocalPlayer.m_levelOskars[r], rules ? rules->GetOskars(r) : 0));
    }
    m_done = CreateTextButton(this, kDoneItemId, 550, 455, "DONE");
    FocusPart(m_done);
}

LRESULT CReplayScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const i32 id = static_cast<i32>(LoWord(wParam));
    if (theKGuiDesktop) {
        // A world's button has id r + 1, and kMsgScreenItem2 is one below kMsgReplayWorld, so the
        // sums agree. World 4 has id 5, which posts 0x100C9 + 5 = 0x100CE, and WindowProc takes
        // off 0x100CA to get 4.
        if (id == kDoneItemId)
            theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
        else
            theKGuiDesktop->PostMessage(this, kMsgScreenItem2 + static_cast<u32>(id), 0, 0);
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

LRESULT CReplayScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgScreenItem) {
        if (GuiManager) {
            if (m_returnTo == 1)
                GuiManager->ShowScoreboard(0);
            else
                GuiManager->ShowFinalScoreboard(0);
        }
        return 1;
    }
    if (msg >= kMsgReplayWorld && msg < kMsgReplayWorld + kRowCount)
        ReplayWorld(static_cast<i32>(msg - kMsgReplayWorld));
    return CMirthwickDialog::WindowProc(msg, wParam, lParam);
}

void CReplayScr::ReplayWorld(i32 world)
{
    // The world's played flag is left set, so it keeps its row here and still counts in
    // NextWorldToPlay.
    PlayWorldNext(world);
    LocalPlayer.m_levelScore[world] = 0;
    LocalPlayer.m_levelFilmCans[world] = 0;
    LocalPlayer.m_levelOskars[world] = 0;
    LocalPlayer.m_levelPosters[world] = 0;
    QuitReason = QUIT_PLAYING;
    if (GuiManager)
        GuiManager->m_done = 1;
}

// The empty overrides keep the base class's key handling from running.
void CReplayScr::OnKeyDown(u32, u32, u32) {}

void CReplayScr::OnKeyUp(u32, u32, u32) {}
