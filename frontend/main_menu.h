// The main menu: eight picture items (new game, network game, load game,
// options, high scores, about, help, exit), a lever that swings to the
// first three and a television that plays before each choice is acted on.
#pragma once

#include "frontend/mirthwick_dialog.h"

struct AudSample;
class AnimWindow;
class MirthwickBtn;

class CMainMenu : public CMirthwickDialog {
    DECLARE_DYNCREATE(CMainMenu)
public:
    CMainMenu();

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    // Starts the television once the lever has stopped, and acts on the
    // chosen item once neither plays.
    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    // Only the first Esc counts: it chooses exit.
    bool OnCancel() override;

    void SelectItem(i32 id);

    static constexpr int kItemCount = 8;

    AnimWindow* m_lever = nullptr;
    AnimWindow* m_tv = nullptr;
    AudSample* m_tvSample = nullptr;
    i32 m_tvChannel = 0;
    i32 m_pendingItem = -1;
    MirthwickBtn* m_items[kItemCount] = {};
    i32 m_leverPosition = 0;
    u8 m_startTv = 0;
    u8 m_cancelled = 0;

private:
    void BuildItems();
    void HideOtherItems(i32 id);
    // Acts on a chosen item.
    void Choose(i32 id);
};
