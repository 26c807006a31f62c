// The scoreboard after a world: the score so far counts up on spinning
// digits, then the lives and the world's posters, oskars and film cans,
// collected and missed, stand; Continue goes on to the next world, Replay
// (one player only) opens the replay screen.
#pragma once

#include "frontend/spin_board.h"

class CScoreboardScr : public CSpinBoardScr {
    DECLARE_DYNCREATE(CScoreboardScr)
public:
    CScoreboardScr();

    int OnCreate(KGuiCreateParams* params) override;
    // Esc goes on, as Continue does.
    bool OnCancel() override;

    void ShowItemCounts() override;
    // Worlds 0 to the current world.
    i32 TotalScore() const override;
    bool ReplayAllowed() const override;
    // The first level of the world after the last one played, and play goes on.
    void Continue() override;
    i32 ReplayReturnTo() const override { return 1; }

    // The item places, in order.
    enum : int {
        kLivesTens,
        kLivesOnes,
        kPostersCollected,
        kPostersMissed,
        kOskarsCollected,
        kOskarsMissed,
        kFilmCansCollected,
        kFilmCansMissed,
        kItemPlaces
    };
};

// The world that Continue goes on to: the one after the highest world whose
// played flag is set; without any, the one after the current world.
i32 NextWorldToPlay();
