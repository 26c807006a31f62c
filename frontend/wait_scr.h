// The wait screen, "Loading..." while a level loads. It is not the current
// screen: the GUI manager shows and hides it around the loading.
#pragma once

#include "frontend/mirthwick_dialog.h"

class KGuiStaticText;

class CWaitScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CWaitScr)
public:
    int OnCreate(KGuiCreateParams* params) override;

    KGuiStaticText* m_text = nullptr;
};
