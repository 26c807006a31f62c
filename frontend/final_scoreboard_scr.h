// The scoreboard at the end of the game: the total score over every played
// world counts up on spinning digits, then the posters, oskars and film
// cans collected in them stand beside how many the worlds hold. "Control
// Booth" leads to the high-score entry; Replay, for one player with lives
// left, to the replay screen.
#pragma once

#include "frontend/spin_board.h"

class CFinalScoreboardScr : public CSpinBoardScr {
    DECLARE_DYNCREATE(CFinalScoreboardScr)
public:
    CFinalScoreboardScr();

    int OnCreate(KGuiCreateParams* params) override;

    void ShowItemCounts() override;
    // Every played world.
    i32 TotalScore() const override;
    bool ReplayAllowed() const override;
    // The high-score entry, or back to play when no local player earns a place.
    void Continue() override;
    i32 ReplayReturnTo() const override { return 2; }

    // The item places, in order, each tens then ones.
    enum : int {
        kPostersCollected = 0,
        kPostersTotal = 2,
        kOskarsCollected = 4,
        kOskarsTotal = 6,
        kFilmCansCollected = 8,
        kFilmCansTotal = 10,
        kItemPlaces = 12
    };
};
