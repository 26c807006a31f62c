// The menu during play (Esc, F9, F10): save, load, options, high scores,
// about, help, replay, start over and exit, and the done pair that resumes
// play. Starting over and exiting ask first, on a question panel with Yes
// and No in place of the items.
#pragma once

#include "frontend/mirthwick_dialog.h"

class MirthwickBtn;
class KGuiWindow;

class CGameMenu : public CMirthwickDialog {
    DECLARE_DYNCREATE(CGameMenu)
public:
    CGameMenu();

    enum : i32 { kNoQuestion = 0, kStartOverQuestion = 1, kExitQuestion = 2 };
    // The control ids of the items; Exit is 6, after About, as the menu has
    // always had it.
    enum : i32 {
        kStartOver = 0,
        kSaveGame = 1,
        kLoadGame = 2,
        kOptions = 3,
        kHighScores = 4,
        kAbout = 5,
        kExit = 6,
        kHelp = 7,
        kReplay = 8,
        kQuestionText = 9,
        kYes = 10,
        kNo = 11,
    };
    // The notify code of a command that answers a question with Yes.
    static constexpr u32 kConfirmed = 8;

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    // The done button takes the focus, then the dialog's own set-up.
    i32 OnInitDialog() override;
    // While a question is up Esc answers No.
    bool OnCancel() override;

    // Shows the question panel (kStartOverQuestion, kExitQuestion) in place
    // of the items, or the items again (kNoQuestion).
    void SetConfirm(int question);

    i32 m_question = kNoQuestion;
    MirthwickBtn* m_doneButton = nullptr;
    KGuiWindow* m_donePlate = nullptr;

private:
    void Post(i32 item);
    // Acts on a posted item.
    void Choose(i32 item);
};

// The game menu's Replay on the local player: a player with energy left
// keeps the life he is about to lose, and the running level starts the
// attempt again; without lives left the game is over for him, and with two
// players on this computer the turn passes.
void ReplayAttempt();
