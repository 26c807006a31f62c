// The key screen: the keys of seven game actions for player 1 or player 2.
// A row's button starts a capture, and the next key (Esc aside) becomes the
// action's key; a key that another action held goes to the key the row had,
// so that no key serves two actions. Bindings are saved when the screen
// goes.
//
// The gamepad screen (CGamePadScr) is the same screen over the joystick
// bindings: a capture takes the next direction or button control.
#pragma once

#include "frontend/key_names.h"
#include "frontend/options_sub_screen.h"

#include <span>
#include <string_view>

class KGuiStaticText;
class MirthwickBtn;
class MirthwickTextBtn;

class CKeyBoardScr : public COptionsSubScreen {
    DECLARE_DYNCREATE(CKeyBoardScr)
public:
    CKeyBoardScr();
    // Saves the configuration.
    ~CKeyBoardScr() override;

    static constexpr int kRows = 7;
    static constexpr i32 kPlayer1Id = 99, kPlayer2Id = 100;
    static constexpr int kSetEntries = 16;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKillFocus(KGuiWindow* newFocus) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    // Esc leaves the screen only when no capture runs; during one it goes
    // on to OnKeyUp, which ends the capture.
    bool OnCancel() override;

    virtual void SetLabels();
    virtual void ShowBindings();
    virtual std::string_view KeyName(u32 code) const;
    // The entry (0..15) of the screen's set that holds the code, or -1.
    virtual int FindBinding(u32 code) const;
    virtual void SetBinding(int entry, u32 code);
    // The binding set the screen edits for the current player.
    virtual int GetBindingSet() const;
    virtual std::span<const NamedCode> GetNameTable() const;
    virtual void EndCapture();

    // The entry of the set that a row edits.
    static int BindingOfRow(int row);
    u32 Binding(int entry) const;
    // Binds the code to the captured row, exchanging it with the entry that
    // held it, and ends the capture.
    void BindCaptured(u32 code);
    void SelectPlayer(i32 player);

    MirthwickBtn* m_done = nullptr;
    MirthwickTextBtn* m_rows[kRows] = {};
    KGuiStaticText* m_names[kRows] = {};
    MirthwickBtn* m_player1 = nullptr;
    MirthwickBtn* m_player2 = nullptr;
    i32 m_captureRow = -1;
    i32 m_player = 0;
};

class CGamePadScr : public CKeyBoardScr {
    DECLARE_DYNCREATE(CGamePadScr)
public:
    // Reads the player's joystick while a row is being captured.
    void Animate() override;
    // Only Esc counts: it ends a capture.
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    int GetBindingSet() const override;
    std::span<const NamedCode> GetNameTable() const override;
    void EndCapture() override;

    // The control a reading gives, or 0: a button beats a direction, and
    // the y axis the x axis.
    static u32 CodeOfReading(i32 x, i32 y, u32 buttons);
    // One reading of the player's joystick during a capture.
    void TakeReading(i32 x, i32 y, u32 buttons);

    // The joystick has been seen with no button down since the capture
    // began, so that the press that started it is not taken.
    u8 m_released = 0;
};
