/*
 * Lets the player set the music and effects volumes in ten steps. OnCreate turns the two stored
 * volumes into levels, OnCommand moves a level by one for each arrow press, and ApplyLevels
 * carries the result to the volumes, the displays and the arrows. The levels are what the screen
 * works on; the volumes are written only from them. m_playTest is set before ApplyLevels to say
 * whether the change should be heard through the test sample.
 */
#include "frontend/sound_scr.h"

#include "engine/sound_channels.h"
#include "framework/gui_desktop.h"
#include "frontend/anim_window.h"
#include "frontend/gui_manager.h"
#include "frontend/gui_resources.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gamedata/cd_player.h"
#include "gameplay/config_file.h"
#include "platform/log.h"
#include "platform/sound.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CSoundScr, COptionsSubScreen)

namespace {

constexpr i32 kTopLevel = 9;
// These lie apart from 0 to 3, the arrows' command ids that OnCommand tests for.
constexpr i32 kMusicDisplayId = 99, kEffectsDisplayId = 100;
constexpr const char* kRollover = "guisound\\rollover";

struct Arrow {
    i32 x, y;
    const char* normal;
    const char* lit;
};
// The index is also the arrow's command id and its place in m_arrows, so the order has to match
// kMusicDown to kEffectsUp.
constexpr Arrow kArrows[4] = {
    {300, 218, "sound:IarrowULN", "sound:IarrowUL"},
    {458, 219, "sound:IarrowURN", "sound:IarrowUR"},
    {305, 313, "sound:IarrowBLN", "sound:IarrowBL"},
    {453, 313, "sound:IarrowBRN", "sound:IarrowBR"},
};

void enable(KGuiWindow* window, bool on)
{
    if (window && theKGuiDesktop)
        theKGuiDesktop->EnableWindow(window, on);
}

// One pair of arrows for its level: none past the end of the scale, and the
// focus off an arrow that goes.
void setArrows(MirthwickBtn* down, MirthwickBtn* up, i32 level)
{
    KGuiWindow* focus = theKGuiDesktop ? theKGuiDesktop->GetFocus() : nullptr;
    if (level >= kTopLevel) {
        enable(up, false);
        enable(down, true);
        // The other arrow is enabled before it gets the focus, so the focus does not land on a
        // disabled button.
        if (focus && focus == up && down)
            theKGuiDesktop->SetFocus(down);
    } else if (level <= 0) {
        enable(down, false);
        enable(up, true);
        if (focus && focus == down && up)
            theKGuiDesktop->SetFocus(up);
    } else {
        // At levels 1 to 8 both arrows work. Going from 9 to 8, for example, brings back the up
        // arrow that the top level had disabled.
        if (down && down->IsDisabled())
            enable(down, true);
        if (up && up->IsDisabled())
            enable(up, true);
    }
}

}  // namespace

CSoundScr::CSoundScr() { UnloadWithScreen({"sound.res", "sound.a", "donebutton.res", "donebutton.a"}); }

// With VOLUME_MAX at 128, adding 127 rounds the division up: volume 1 gives 136 / 128 = 1, so a
// faint sound does not show as level 0. Volume 64 gives 703 / 128 = 5.
i32 CSoundScr::LevelOfVolume(i32 volume) { return std::clamp((volume * kTopLevel + 127) / VOLUME_MAX, 0, kTopLevel); }

// Rounds down, which LevelOfVolume undoes: level 5 gives 640 / 9 = 71, and 71 gives 766 / 128 = 5
// again.
i32 CSoundScr::VolumeOfLevel(i32 level) { return level * VOLUME_MAX / kTopLevel; }

int CSoundScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    CreateDonePair(this, "guisound\\button");
    for (i32 id = 0; id < 4; ++id) {
        const ButtonLook looks[3] = {{kArrows[id].normal, ""}, {kArrows[id].lit, kRollover}, {kArrows[id].lit, ""}};
        m_arrows[id] = CreatePictureButton(this, id, kArrows[id].x, kArrows[id].y, looks);
    }
    m_testSample = FindGuiSound("guisound\\boing");
    m_musicDisplay = CreateAnimWindow(this, kMusicDisplayId, 334, 201, "sound:Amusic");
    if (m_musicDisplay)
        m_musicDisplay->SizeToContent();
    m_effectsDisplay = CreateAnimWindow(this, kEffectsDisplayId, 336, 314, "sound:AFX");
    if (m_effectsDisplay)
        m_effectsDisplay->SizeToContent();
    m_musicLevel = LevelOfVolume(sndMusicVolume);
    m_effectsLevel = LevelOfVolume(sndEffectsVolume);
    // The displays and arrows must exist by now. m_playTest is still 0, so the test sample stays
    // silent.
    ApplyLevels();
    return 0;
}

LRESULT CSoundScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<i32>(LoWord(wParam));
    switch (id) {
    case kMusicDown:
    case kMusicUp:
        m_musicLevel = std::clamp(m_musicLevel + (id == kMusicUp ? 1 : -1), 0, kTopLevel);
        m_playTest = 0;
        ApplyLevels();
        break;
    case kEffectsDown:
    case kEffectsUp:
        m_effectsLevel = std::clamp(m_effectsLevel + (id == kEffectsUp ? 1 : -1), 0, kTopLevel);
        m_playTest = 1;
        ApplyLevels();
        break;
    case kDoneItemId:
        PostDone();
        m_playTest = 0;
        break;
    default:
        break;
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

void CSoundScr::ApplyLevels()
{
    // A volume between two levels stays as it is until its level changes.
    bool changed = false;
    // Volume 64 shows as level 5 and is kept at 64; one step up writes 85 for level 6, and a step
    // back down writes 71.
    if (LevelOfVolume(sndMusicVolume) != m_musicLevel) {
        sndMusicVolume = VolumeOfLevel(m_musicLevel);
        changed = true;
    }
    if (LevelOfVolume(sndEffectsVolume) != m_effectsLevel) {
        sndEffectsVolume = VolumeOfLevel(m_effectsLevel);
        changed = true;
    }
    if (changed) {
        cdPlayer.ApplyMusicVolume();
        sndApplyVolumes();
        logPrintf("GUI: music level %d, effects level %d", m_musicLevel, m_effectsLevel);
    }
    // This follows sndApplyVolumes so that the sample is heard at the new volume. The previous
    // test is stopped first, so quick presses do not pile up; channel 0 stands for none.
    if (m_playTest) {
        if (m_testChannel > 0 && !IsChannelFree(m_testChannel))
            StopChannel(m_testChannel);
        const int channel = PlayGuiSound(m_testSample);
        m_testChannel = channel > 0 ? channel : 0;
    }
    // The level is used directly as the frame number, so frames 0 to 9 have to picture the levels
    // in order.
    if (m_musicDisplay)
        m_musicDisplay->SetFrame(m_musicLevel, true);
    if (m_effectsDisplay)
        m_effectsDisplay->SetFrame(m_effectsLevel, true);
    // The music arrows work as the effects' do: the level reaches the CD
    // tracks and the songs at once.
    setArrows(m_arrows[kMusicDown], m_arrows[kMusicUp], m_musicLevel);
    setArrows(m_arrows[kEffectsDown], m_arrows[kEffectsUp], m_effectsLevel);
}
