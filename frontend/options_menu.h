// The options menu: difficulty (not during play or in a network session),
// sound, gamepad (only with a joystick) and keyboard, each opening its
// settings screen, and the done pair back to the main or game menu.
#pragma once

#include "frontend/anim_window.h"

struct AudSample;
class MirthwickBtn;
class MirthwickTextBtn;

class COptionsMenu : public AnimWindow {
    DECLARE_DYNCREATE(COptionsMenu)
public:
    COptionsMenu();

    enum : i32 { kDifficulty = 0, kSound = 1, kGamePad = 2, kKeyBoard = 3, kItemCount = 4 };

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    // A chosen item is acted on once the menu's own animation is not
    // playing.
    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;

    // By item id; null for an item that is not offered.
    MirthwickTextBtn* m_items[kItemCount] = {};
    KGuiWindow* m_donePlate = nullptr;
    MirthwickBtn* m_doneButton = nullptr;
    AudSample* m_staticSample = nullptr;
    i32 m_channel = 0;
    // By item id, looked at in the order sound, difficulty, gamepad,
    // keyboard.
    u8 m_pending[kItemCount] = {};
};
