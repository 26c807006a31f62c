// The network scoreboard: the result of a network level, or at the end of a
// match the match's result, for up to four players. It reads the session's
// standings every frame, so that its rows fill in as the others finish (the
// session is kept receiving by the front end's passes); once every seated
// player has finished, the host (on the final board everyone) may go on.
// The results are the session's own: the board writes none of them. Exit
// is always there.
#pragma once

#include "frontend/mirthwick_dialog.h"

class AnimWindow;
class KGuiStaticText;
class MirthwickTextBtn;

class CNetScoreboardScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CNetScoreboardScr)
public:
    CNetScoreboardScr();

    // 1: the end-of-match board, with its own background.
    void SetFinal(u8 final);
    // Fills the rows from the session's standings; the first time every row
    // shows a finished player, the board is done and logs what it shows.
    void EvaluateRanking();

    int OnCreate(KGuiCreateParams* params) override;
    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;

    MirthwickTextBtn* m_continue = nullptr;
    MirthwickTextBtn* m_exit = nullptr;
    AnimWindow* m_lights = nullptr;
    KGuiStaticText* m_names[4] = {};
    KGuiStaticText* m_rawTimes[4] = {};
    KGuiStaticText* m_adjustedTimes[4] = {};
    KGuiStaticText* m_items[4] = {};
    u8 m_rankingDone = 0;
    u8 m_final = 0;

private:
    void ShowContinue();
};
