// The good-bye screen: it plays its sample, and 6 seconds after it opened
// the program ends. Nothing on it can stop that.
#pragma once

#include "frontend/mirthwick_dialog.h"

struct AudSample;

// How long the good-bye lasts.
constexpr u32 kExitScreenMs = 6000;

class CExitScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CExitScr)
public:
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    void Animate() override;
    int OnCreate(KGuiCreateParams* params) override;

    u32 m_startTick = 0;
    AudSample* m_sample = nullptr;
    i32 m_channel = -1;
};
