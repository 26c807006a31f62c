// The "Sound & Music Properties" dialog: its controls mirror the sound
// settings, and every change is heard at once.
#include "host/dialog.h"
#include "platform/sound.h"

#include <algorithm>
#include <string>

namespace {

SoundPropertiesDriver& propertiesDriver()
{
    // An empty std::function tests false, which is how sndRunPropertiesDialog knows that no driver
    // was set and falls back to the dialog sink.
    static SoundPropertiesDriver driver;
    return driver;
}

void presentPropertiesDialog(SoundPropertiesDialog& dialog)
{
    host::DialogRequest request;
    request.templateId = 119;
    request.title = "Sound & Music Properties";
    // The trackbar runs from 0 at the loud end, so 128 minus its position turns it back into a
    // volume: position 28 reads as 100.
    request.text = "Music volume " + std::to_string(128 - dialog.trackbar(SoundPropertiesDialog::MUSIC_VOLUME)) +
                   ", effects volume " + std::to_string(128 - dialog.trackbar(SoundPropertiesDialog::EFFECTS_VOLUME));
    request.buttons = {"OK", "Cancel"};
    // -1 matches neither button answer (0 for OK, 1 for Cancel), so dismissing the box goes to
    // close().
    request.closeResult = -1;
    int answer = host::showDialog(request);
    if (answer == 0)
        dialog.click(SoundPropertiesDialog::OK);
    else if (answer == 1)
        dialog.click(SoundPropertiesDialog::CANCEL);
    else
        dialog.close();
}

u32 rateOf(int id)
{
    switch (id) {
    case SoundPropertiesDialog::RATE_HIGH: return 44100;
    case SoundPropertiesDialog::RATE_MEDIUM: return 22050;
    case SoundPropertiesDialog::RATE_LOW: return 11025;
    // 0 stands for "not a rate option", so callers can test and use the result in one if.
    default: return 0;
    }
}

u32 optionOf(int id)
{
    switch (id) {
    case SoundPropertiesDialog::INTERPOLATION: return 4;
    case SoundPropertiesDialog::SIXTEEN_BIT: return 2;
    case SoundPropertiesDialog::STEREO: return 1;
    default: return 0;
    }
}

}  // namespace

SoundPropertiesDialog::SoundPropertiesDialog()
    : effectsOn_(sndEffectsOn), musicOn_(sndMusicOn), effectsVolume_(sndEffectsVolume),
      musicVolume_(sndMusicVolume), rate_(sndMixRate)
{
}

int SoundPropertiesDialog::trackbar(int id) const
{
    i32 volume = id == MUSIC_VOLUME ? sndMusicVolume : sndEffectsVolume;
    // Volume 100 puts the bar at 28. The clamp keeps an out-of-range setting on the scale, so 200
    // shows as 0, the loud end.
    return 128 - std::clamp(volume, 0, 128);
}

bool SoundPropertiesDialog::checked(int id) const
{
    if (id == MUSIC_MUTE)
        return !sndMusicOn;
    if (id == EFFECTS_MUTE)
        return !sndEffectsOn;
    if (id == DIRECTSOUND)
        return sndUseDirectSound > 0;
    if (u32 rate = rateOf(id))
        return sndMixRate == rate;
    return sndMixOptions & optionOf(id);
}

int SoundPropertiesDialog::icon(int id) const
{
    // The product is zero when the switch is off or the volume is 0, so both cases show the same
    // silent icon.
    if (id == MUSIC_ICON)
        return sndMusicOn * sndMusicVolume > 0 ? 139 : 140;
    return sndEffectsOn * sndEffectsVolume > 0 ? 120 : 122;
}

void SoundPropertiesDialog::moveTrackbar(int id, int position)
{
    i32 volume = 128 - std::clamp(position, 0, 128);
    if (id == MUSIC_VOLUME)
        sndMusicVolume = volume;
    else if (id == EFFECTS_VOLUME)
        sndEffectsVolume = volume;
    else
        return;
    sndApplyVolumes();
}

void SoundPropertiesDialog::click(int id)
{
    if (ended_)
        return;
    switch (id) {
    case MUSIC_MUTE:
        sndMusicOn = !sndMusicOn;
        sndApplyVolumes();
        return;
    case EFFECTS_MUTE:
        sndEffectsOn = !sndEffectsOn;
        sndApplyVolumes();
        return;
    case OK:
        ended_ = accepted_ = true;
        return;
    case CANCEL:
        restore();
        // The saved rate goes back before the output is started again, and the volumes are applied
        // after that.
        if (sndEnabled) {
            sndMixRate = rate_;
            sndStartOutput();
        }
        sndApplyVolumes();
        ended_ = true;
        return;
    default:
        break;
    }
    // Everything below restarts the output, so with sound disabled these controls change nothing.
    if (!sndEnabled)
        return;
    if (u32 rate = rateOf(id))
        sndMixRate = rate;
    else if (u32 option = optionOf(id))
        sndMixOptions ^= option;
    else if (id == DIRECTSOUND)
        sndUseDirectSound = sndUseDirectSound > 0 ? 0 : 1;
    else
        return;
    sndStartOutput();
}

void SoundPropertiesDialog::close()
{
    if (ended_)
        return;
    restore();
    sndApplyVolumes();
    ended_ = true;
}

void SoundPropertiesDialog::restore()
{
    sndEffectsOn = effectsOn_;
    sndMusicOn = musicOn_;
    sndEffectsVolume = effectsVolume_;
    sndMusicVolume = musicVolume_;
}

void sndSetPropertiesDialogDriver(SoundPropertiesDriver driver) { propertiesDriver() = std::move(driver); }

bool sndRunPropertiesDialog()
{
    SoundPropertiesDialog dialog;
    if (propertiesDriver())
        propertiesDriver()(dialog);
    else
        presentPropertiesDialog(dialog);
    // A driver may return without ending the dialog. That counts as closing it, so the switches
    // and volumes are put back and the result is false.
    if (!dialog.ended())
        dialog.close();
    return dialog.accepted();
}
