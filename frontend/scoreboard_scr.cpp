/*
 * Gives the shared board class CSpinBoardScr what is particular to the scoreboard between worlds:
 * its layout, the total, the item digits and the way on. The figures are read through the player
 * results functions, from the live record or the store as ShownFromStore says, for CurrentPlayer.
 * Continue picks the next level by the played flags and then sets the GUI manager's m_done.
 */
#include "frontend/scoreboard_scr.h"

#include "framework/gui_desktop.h"
#include "frontend/gui_manager.h"
#include "frontend/player_results.h"
#include "frontend/screen_ids.h"
#include "gamedata/level_manager.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/player.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(CScoreboardScr, CMirthwickDialog)

namespace {

// Indexed by the item places enum (kLivesTens and so on), so the two must keep the same order.
const POINT kItemsAt[CScoreboardScr::kItemPlaces] = {
    {393, 271}, {423, 271},  // lives
    {257, 290}, {337, 290},  // posters
    {257, 340}, {337, 340},  // oskars
    {257, 240}, {337, 240},  // film cans
};

const SpinBoardLayout kLayout = {
    .background = {"scoreboardp1:Isb_1p_bkg", "scoreboardp2:Isb_2p_bkg"},
    .lights = {"scoreboardp1:Asb_lights", "scoreboardp2:Asb_lights"},
    .lightsAt = {{0, 85}, {4, 147}},
    .scoreAt = {149, 165},
    .itemsAt = kItemsAt,
    .itemCount = CScoreboardScr::kItemPlaces,
    .continueText = "Continue",
    .continueAt = {491, 29},
    .replayAt = {41, 29},
    .pressedSound = "guisound\\rollover",
    .toggles = {{0, 45, "scoreboard:Isb_1p_normal", "scoreboardp2:Isb_1p_button", "scoreboardp2:Isb_1pdown"},
                {444, 45, "scoreboardp2:Isb_2p_normal", "scoreboardp2:Isb_2p_button", "scoreboardp2:Isb_2pdown"}},
    .toggleSound = "guisound\\rollover",
    .waitCursorOnContinue = true,
};

// A world's result of the shown player as one digit place.
i32 result(WorldResult what, i32 world, bool fromStore) { return PlayerWorldResult(what, world, fromStore, CurrentPlayer); }

}  // namespace

CScoreboardScr::CScoreboardScr() : CSpinBoardScr(kLayout) {}

int CScoreboardScr::OnCreate(KGuiCreateParams* params)
{
    if (NumLocalPlayers == 2)
        UnloadWithScreen({"scoreboardp2.res", "scoreboardp2.a", "scoreboard.res", "scoreboard.a"});
    else
        UnloadWithScreen({"scoreboardp1.res", "scoreboardp1.a"});
    UnloadWithScreen({"spinnums.res", "spinnums.a"});
    return CSpinBoardScr::OnCreate(params);
}

i32 CScoreboardScr::TotalScore() const { return PlayerScoreUpTo(LocalPlayer.m_levelIndex, ShownFromStore(), CurrentPlayer); }

// The replay screen reads and clears the live record alone, which holds the results of just one of
// two players.
bool CScoreboardScr::ReplayAllowed() const { return NumLocalPlayers < 2; }

void CScoreboardScr::ShowItemCounts()
{
    HideItemSpinners();
    const bool fromStore = ShownFromStore();
    // The world comes from the live record even when the results shown are the store's.
    const i32 world = LocalPlayer.m_levelIndex;
    const i32 lives = PlayerLives(fromStore, CurrentPlayer);
    SetTwoDigits(m_items[kLivesTens], m_items[kLivesOnes], lives);
    const i32 posters = result(WorldResult::Posters, world, fromStore);
    const i32 oskars = result(WorldResult::Oskars, world, fromStore);
    const i32 filmCans = result(WorldResult::FilmCans, world, fromStore);
    SetDigit(m_items[kPostersCollected], posters);
    // Missed is the level's total less those collected: 3 of 5 posters shows 3 and 2.
    SetDigit(m_items[kPostersMissed], LevelPosterTotal - posters);
    SetDigit(m_items[kOskarsCollected], oskars);
    SetDigit(m_items[kOskarsMissed], LevelOskarTotal - oskars);
    SetDigit(m_items[kFilmCansCollected], filmCans);
    SetDigit(m_items[kFilmCansMissed], LevelFilmCanTotal - filmCans);
}

i32 NextWorldToPlay()
{
    // Searches from the top, so gaps do not matter: with worlds 0, 1 and 4 played, it stops at
    // world = 5 and returns 5, the one after world 4. If the last slot is played, the result is
    // kLevelSlots, one past the last world.
    for (i32 world = kLevelSlots; world >= 1; --world)
        if (WorldPlayed(world - 1))
            return world;
    // The lower limit of 0 covers a negative level index.
    return std::max(LocalPlayer.m_levelIndex + 1, 0);
}

void CScoreboardScr::Continue()
{
    PlayWorldNext(NextWorldToPlay());
    if (GuiManager) {
        GuiManager->SetWaitCursor(true);
        GuiManager->m_done = 1;
    }
}

bool CScoreboardScr::OnCancel()
{
    // Posting lets the Esc handling return before the screen acts on the item.
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
    return true;
}
