// The load and save screen: the twelve save slots on a film reel, the
// current slot in the middle. In load mode its action loads the slot's game;
// in save mode the middle row is a name edit, and the action (or Enter in
// the edit) saves the running game into the slot under the typed name.
#pragma once

#include "frontend/mirthwick_dialog.h"

class CFilmScroll;
class KGuiWindow;
class MirthwickBtn;

class CLoadGameScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CLoadGameScr)
public:
    static constexpr i32 kActionId = 0, kUpId = 1, kDownId = 2, kReelId = 1009;

    CLoadGameScr();

    // The screen's item message returns to the main menu (the game menu
    // during play).
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    // The cursor block's Up and Down step the reel while the screen itself
    // has the focus.
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;

    // 0 load, 1 save: the action button, the background, and the slot last
    // saved into in the middle.
    void SetSaveMode(i32 mode);

    i32 m_saveMode = 0;
    MirthwickBtn* m_action = nullptr;
    MirthwickBtn* m_done = nullptr;
    MirthwickBtn* m_up = nullptr;
    MirthwickBtn* m_down = nullptr;
    KGuiWindow* m_doneBackground = nullptr;
    CFilmScroll* m_reel = nullptr;
    bool m_loadChosen = false;

private:
    void CreateControls();
    void Load();
    void Save();
    void PostItem(i32 item);
};
