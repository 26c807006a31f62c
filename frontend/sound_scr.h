// The sound screen: the music and effects levels (0 to 9) with a pair of
// arrows each; a change of the effects level plays a test sample at the new
// volume. The music level is shown but cannot be changed here.
#pragma once

#include "frontend/options_sub_screen.h"

struct AudSample;
class AnimWindow;
class MirthwickBtn;

class CSoundScr : public COptionsSubScreen {
    DECLARE_DYNCREATE(CSoundScr)
public:
    CSoundScr();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;

    // A level 0..9 from a volume 0..128 (rounded up), and back.
    static i32 LevelOfVolume(i32 volume);
    static i32 VolumeOfLevel(i32 level);

    // The levels shown on the displays and the arrows' states; a volume is
    // written only for a level that differs from it, so that opening the
    // screen changes nothing.
    void ApplyLevels();

    enum : i32 { kMusicDown = 0, kMusicUp = 1, kEffectsDown = 2, kEffectsUp = 3 };

    AnimWindow* m_musicDisplay = nullptr;
    AnimWindow* m_effectsDisplay = nullptr;
    MirthwickBtn* m_arrows[4] = {};
    i32 m_musicLevel = 0;
    i32 m_effectsLevel = 0;
    AudSample* m_testSample = nullptr;
    i32 m_testChannel = 0;
    u8 m_playTest = 0;
};
