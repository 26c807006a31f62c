/*
 * Fits the spin board to the whole game. kLayout gives CSpinBoardScr the pictures and places, and
 * the methods supply the figures: the score and the item counts, summed over the worlds played.
 * The sums are for CurrentPlayer, and ShownFromStore decides which set of results they are read
 * from. Continue goes on to the high scores or, failing that, sets the GUI manager's m_done.
 */
#include "frontend/final_scoreboard_scr.h"

#include "frontend/gui_manager.h"
#include "frontend/player_results.h"
#include "gamedata/level_manager.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFinalScoreboardScr, CMirthwickDialog)

namespace {

constexpr i32 kCollectedX = 340, kTotalX = 424, kOnesStep = 30;
constexpr i32 kPostersY = 290, kOskarsY = 350, kFilmCansY = 230;

// Each row holds collected tens and ones, then total tens and ones. The order must agree with the
// indexes used on m_items in ShowItemCounts; it is not the order on the screen, where the film
// cans stand highest.
const POINT kItemsAt[CFinalScoreboardScr::kItemPlaces] = {
    {kCollectedX, kPostersY},  {kCollectedX + kOnesStep, kPostersY},  {kTotalX, kPostersY},  {kTotalX + kOnesStep, kPostersY},
    {kCollectedX, kOskarsY},   {kCollectedX + kOnesStep, kOskarsY},   {kTotalX, kOskarsY},   {kTotalX + kOnesStep, kOskarsY},
    {kCollectedX, kFilmCansY}, {kCollectedX + kOnesStep, kFilmCansY}, {kTotalX, kFilmCansY}, {kTotalX + kOnesStep, kFilmCansY},
};

// In the paired entries the first belongs to the one-player board and the second to the two-player
// board.
const SpinBoardLayout kLayout = {
    .background = {"scoreboardf1p:Isbf_1p_bkg", "scoreboardf2p:Isbf_2p_bkg"},
    .lights = {"scoreboardf1p:Asbf_1plights", "scoreboardf2p:Asbf_2plights"},
    .lightsAt = {{0, 0}, {0, 0}},
    .scoreAt = {179, 143},
    .itemsAt = kItemsAt,
    .itemCount = CFinalScoreboardScr::kItemPlaces,
    .continueText = "Control Booth",
    .continueAt = {436, 27},
    .replayAt = {41, 29},
    .pressedSound = "",
    .toggles = {{0, 0, "scoreboardf2p:Isbf_1p_normal", "scoreboardf2p:Isbf_1p_button", "scoreboardf2p:Isbf_1pdown"},
                {515, 0, "scoreboardf2p:Isbf_2p_normal", "scoreboardf2p:Isbf_2p_button", "scoreboardf2p:Isbf_2pdown"}},
    .toggleSound = "",
    .waitCursorOnContinue = false,
};

}  // namespace

CFinalScoreboardScr::CFinalScoreboardScr() : CSpinBoardScr(kLayout)
{
    UnloadWithScreen({"scoreboardf1p.res", "scoreboardf2p.res", "spinnums.res", "scoreboardf1p.a", "scoreboardf2p.a",
                      "spinnums.a"});
}

int CFinalScoreboardScr::OnCreate(KGuiCreateParams* params)
{
    const int result = CSpinBoardScr::OnCreate(params);
    // CEndingScr can leave the wait cursor on; it goes off once the board has been built.
    if (GuiManager)
        GuiManager->SetWaitCursor(false);
    return result;
}

i32 CFinalScoreboardScr::TotalScore() const
{
    const bool fromStore = ShownFromStore();
    // The sum is kept in 64 bits and clamped at the end, so two worlds of 2000000000 each show
    // 2147483647 instead of overflowing.
    i64 total = 0;
    for (i32 world = 0; world < kLevelSlots; ++world)
        if (WorldPlayed(world))
            total += PlayerWorldResult(WorldResult::Score, world, fromStore, CurrentPlayer);
    return static_cast<i32>(std::clamp<i64>(total, INT32_MIN, INT32_MAX));
}

// Replay is for a single local player who still has lives; a game with two local players does not
// get it.
bool CFinalScoreboardScr::ReplayAllowed() const { return NumLocalPlayers == 1 && LocalPlayer.m_lives > 0; }

void CFinalScoreboardScr::ShowItemCounts()
{
    HideItemSpinners();
    const bool fromStore = ShownFromStore();
    const LevelManager* rules = GetLevelManager();
    i32 posters = 0, oskars = 0, filmCans = 0, postersTotal = 0, oskarsTotal = 0, filmCansTotal = 0;
    for (i32 world = 0; world < kLevelSlots; ++world) {
        // A world not played adds to neither side, so the totals count only what could be found so
        // far: with 5 posters in each of three worlds and two of them played, the total is 10.
        if (!WorldPlayed(world))
            continue;
        posters += PlayerWorldResult(WorldResult::Posters, world, fromStore, CurrentPlayer);
        oskars += PlayerWorldResult(WorldResult::Oskars, world, fromStore, CurrentPlayer);
        filmCans += PlayerWorldResult(WorldResult::FilmCans, world, fromStore, CurrentPlayer);
        // Without a level manager the totals stay 0, while the collected counts are still shown.
        if (rules) {
            postersTotal += rules->GetPosters(world);
            oskarsTotal += rules->GetOskars(world);
            filmCansTotal += rules->GetFilmCans(world);
        }
    }
    // Each number takes two neighbouring places, the tens at the named index and the ones right
    // after it.
    SetTwoDigits(m_items[kPostersCollected], m_items[kPostersCollected + 1], posters);
    SetTwoDigits(m_items[kPostersTotal], m_items[kPostersTotal + 1], postersTotal);
    SetTwoDigits(m_items[kOskarsCollected], m_items[kOskarsCollected + 1], oskars);
    SetTwoDigits(m_items[kOskarsTotal], m_items[kOskarsTotal + 1], oskarsTotal);
    SetTwoDigits(m_items[kFilmCansCollected], m_items[kFilmCansCollected + 1], filmCans);
    SetTwoDigits(m_items[kFilmCansTotal], m_items[kFilmCansTotal + 1], filmCansTotal);
}

void CFinalScoreboardScr::Continue()
{
    // m_done is set only when ShowHighScores reports false; otherwise the high scores take over
    // and it is left alone.
    if (GuiManager && !GuiManager->ShowHighScores(true))
        GuiManager->m_done = 1;
}
