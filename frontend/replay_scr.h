// The replay screen: one row per played world, with its name as a button,
// the score and the film cans, posters and oskars collected of all there
// are; a world's button plays that world again from its first level, DONE
// goes back to the scoreboard it came from.
#pragma once

#include "frontend/mirthwick_dialog.h"

class KGuiStaticText;
class MirthwickTextBtn;

class CReplayScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CReplayScr)
public:
    static constexpr int kRowCount = 11;
    static constexpr i32 kTextId = 8;
    // Private message of row r: kMsgReplayWorld + r.
    static constexpr u32 kMsgReplayWorld = 0x100CA;

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;

    // Starts world r again: its first level, its results in the live record
    // cleared, and play goes on.
    void ReplayWorld(i32 world);

    struct Row {
        KGuiStaticText* score = nullptr;
        KGuiStaticText* filmCans = nullptr;
        KGuiStaticText* posters = nullptr;
        KGuiStaticText* oskars = nullptr;
        MirthwickTextBtn* world = nullptr;
    };

    i32 m_rowCount = kRowCount;
    // 1: back to the scoreboard after a world; otherwise to the final one.
    i32 m_returnTo = 1;
    Row m_rows[kRowCount];
    MirthwickTextBtn* m_done = nullptr;

private:
    void CreateRows();
    KGuiStaticText* CreateText(i32 x, i32 y, const std::string& text);
};
