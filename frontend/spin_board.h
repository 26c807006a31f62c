// What the two scoreboards share: numbers that count up on spinning digits,
// the lights that run once they stand, Continue and Replay, and in a game of
// two local players the two toggles that choose whose numbers are shown.
//
// The count-up runs in cycles, each as long as one run of the first item
// spinner: the first cycle spins the seven score places, the next seven
// settle them from the ones to the millions, and the last shows the items.
// A key released or a press on the screen skips to the end.
#pragma once

#include "frontend/mirthwick_dialog.h"

struct AudSample;
class AnimWindow;
class KGfxImage;
class MirthwickBtn;
class MirthwickTextBtn;

// One digit place: a spinning wheel and, in the same spot, the digit it
// settles on.
struct SpinPlace {
    AnimWindow* spinner = nullptr;
    KGuiWindow* digit = nullptr;
};

struct SpinToggleLook {
    i32 x, y;
    const char* normal;
    const char* hover;
    const char* down;  // pressed, and disabled while its player is shown
};

// Where a scoreboard puts its parts, and with which pictures.
struct SpinBoardLayout {
    const char* background[2];  // one player, two players
    const char* lights[2];
    POINT lightsAt[2];
    POINT scoreAt;  // the millions place; the others follow 40 px apart
    const POINT* itemsAt;
    int itemCount;
    const char* continueText;
    POINT continueAt;
    POINT replayAt;
    const char* pressedSound;  // of Continue and Replay, or ""
    SpinToggleLook toggles[2];
    const char* toggleSound;  // under the pointer, or ""
    bool waitCursorOnContinue;
};

class CSpinBoardScr : public CMirthwickDialog {
public:
    static constexpr int kScorePlaces = 7;
    static constexpr int kMaxItemPlaces = 12;
    // The count-up state: kCountStart before the first cycle, 7 to 0 while
    // the score settles, kItemCycle for the items, kCountDone when all stand.
    enum : i32 { kCountStart = 8, kItemCycle = -1, kCountDone = -2 };
    enum : i32 { kContinueId = 0, kReplayId = 1, kPlayer1Id = 2, kPlayer2Id = 3, kCounterId = 99 };
    static constexpr u32 kSpinDelayMs = 100;

    explicit CSpinBoardScr(const SpinBoardLayout& layout) : m_layout(layout) {}

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    // One step of the count-up.
    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;

    // Flag 0: the numbers stand at once (back from the replay screen);
    // any other flag leaves the count-up to run.
    void ShowTotals(i32 flag);
    // The shown player's score on the seven places, logged.
    void ShowScore();
    virtual void ShowItemCounts() = 0;
    // The count-up ends at once; nothing once it has ended.
    void Skip();
    // Shows the numbers of local player 1 or 2.
    void ShowPlayer(i32 player);

    // The shown player's total, which the count-up settles too.
    virtual i32 TotalScore() const = 0;
    virtual bool ReplayAllowed() const = 0;
    // Continue (0x100C8).
    virtual void Continue() = 0;
    // What the replay screen's DONE comes back to.
    virtual i32 ReplayReturnTo() const = 0;

    MirthwickTextBtn* m_continue = nullptr;
    MirthwickTextBtn* m_replay = nullptr;
    MirthwickBtn* m_toggles[2] = {};
    AnimWindow* m_lights = nullptr;
    SpinPlace m_score[kScorePlaces];
    SpinPlace m_items[kMaxItemPlaces];
    KGfxImage* m_digitImages[10] = {};
    AudSample* m_spinSample = nullptr;
    i32 m_channel = 0;
    i32 m_countState = kCountStart;
    i32 m_runningTotal = 0;
    i32 m_turnPlayer = 1;

protected:
    // True when the shown player's numbers come from his data store: in a
    // game of two while the player not on turn is shown.
    bool ShownFromStore() const;
    // A place shows one digit (0 to 9; any other value shows 0) in place of
    // its spinner.
    void SetDigit(SpinPlace& place, i32 value);
    // Two places show a number's tens and ones.
    void SetTwoDigits(SpinPlace& tens, SpinPlace& ones, i32 value);
    void HideItemSpinners();
    // Continue is shown and takes the focus; Replay shown when allowed.
    void ShowEndButtons();

private:
    void CreateControls();
    void CreateCounters();
    SpinPlace CreatePlace(POINT at);
    void PlaySpinners(SpinPlace* places, int count);
    void StopSpinSound();
    void SettlePlace(i32 place);

    const SpinBoardLayout& m_layout;
};
