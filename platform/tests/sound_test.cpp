/*
 * Checks the sound layer (the snd calls) together with the mixing engine beneath it (the aud
 * calls). The Sound fixture puts a scripted device in place of real output: its open takes the
 * next answer from a queue, and nothing calls the mixer, so tests pull audio by hand with render
 * and look at engine state inside audWithEngine. Settings are plain globals, which SetUp puts to
 * known values before sndInit and many expected numbers derive from. The last test goes without
 * the fixture and lets a real device thread drive the mixer.
 */
#include "host/dialog.h"
#include "platform/sound.h"
#include "platform/tests/music_fixtures.h"
#include "platform/tests/platform_testing.h"
#include "platform/tests/saved_settings.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <thread>

using namespace music_test;
using testing_support::TempDir;

namespace {

// An output device whose open answers come from a script (then 0).
struct ScriptedDevice {
    // Answers are used up front first, one for each open. Being static, leftovers would reach the
    // next test, so SetUp clears them.
    static inline std::deque<int> answers;
    static inline int opens = 0;
    static inline u32 frames = 0;
    static int open(u32, u8, u8, u32 f)
    {
        // Counted before the answer is chosen, so failed opens count too; the tests use this to
        // see how often a retry or restart reached the device.
        ++opens;
        frames = f;
        if (answers.empty())
            return AUD_OK;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    static void close() {}
};
const AudOutputDevice scripted = {ScriptedDevice::open, ScriptedDevice::close};

class Sound : public ::testing::Test {
    // As a member this is built before SetUp and destroyed after TearDown, so it spans every
    // change the two make to the global settings.
    SavedPlatformSettings saved_;

protected:
    void SetUp() override
    {
        ScriptedDevice::answers.clear();
        ScriptedDevice::opens = 0;
        sndEnabled = 1;
        sndEffectsOn = sndMusicOn = 1;
        sndEffectsVolume = 128;
        sndMusicVolume = 80;
        // Later numbers rest on these two values: the 512-frame buffer, the mixing step of 65536,
        // and the boxes ticked in the properties dialog.
        sndMixRate = 22050;
        sndMixOptions = 3;
        sndShowBusyDialog = 1;
        sndOutputOpen = 0;
        sndOutputFailure = AUD_OK;
        // The device has to be in place before a test starts output, or the open would not go to
        // the script.
        audSetOutputDevice(&scripted);
        sndInit();
        audSetMemoryFuncs(nullptr, nullptr, nullptr);   // the tests run without the program's pool
    }
    void TearDown() override
    {
        // Shut down while the scripted device is still installed; only then is the device put back
        // to the default and the drivers and sink, which may hold a test's lambdas, dropped.
        audShutdown();
        audSetOutputDevice(nullptr);
        sndSetBusyDialogDriver(nullptr);
        sndSetPropertiesDialogDriver(nullptr);
        host::setDialogSink(nullptr);
        sndOutputOpen = 0;
        sndOutputFailure = AUD_OK;
    }

    static std::string beep(u32 frames, bool loop)
    {
        forge::AmSample s;
        s.data = forge::synthWave(forge::Wave::square, 20, frames, false, 0.5);
        if (loop) {
            // The loop ends at the last frame, so a looping beep keeps its voice busy until it is
            // stopped. Without the flag the voice ends with the sample.
            s.flags = SAMPLE_LOOP;
            s.loopEnd = frames;
        }
        return forge::writeSampleAS(s);
    }

    static AudSample* load(const std::string& bytes)
    {
        // Callers may pass a temporary string that is gone after the statement, so the tests count
        // on the loaded sample not pointing into these bytes.
        return sndLoadSample(reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()));
    }

    static std::vector<u8> render(u32 bytes)
    {
        // The size is in bytes, not frames. Each call moves the engine on by that much output,
        // which is how a test makes time pass.
        std::vector<u8> out(bytes);
        audRenderOutput(out.data(), bytes);
        return out;
    }

    static bool silent(const std::vector<u8>& b)
    {
        // Silence means that every byte is zero; one nonzero byte is enough to count as sound.
        for (u8 v : b)
            if (v != 0)
                return false;
        return true;
    }
};

}  // namespace

TEST(SoundScales, VolumesAndPans)
{
    struct Case {
        u32 in;
        i32 volume, pan;
    };
    // Input runs from 0 to 64: 32 gives 32 * 32767 / 64, cut down to 16383, and larger volumes
    // stay at 32767. Pan follows the same scale except for two inputs: 128 gives 32768, one past
    // the normal top, and 255 gives -1.
    const Case cases[] = {
        {0, 0, 0}, {32, 16383, 16383}, {64, 32767, 32767}, {70, 32767, 32767},
        {128, 32767, 32768}, {255, 32767, -1}, {100, 32767, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(sndKitVolume(c.in), c.volume);
        EXPECT_EQ(sndKitPan(c.in), c.pan);
    }
}

TEST_F(Sound, MasterVolumesFollowTheSwitches)
{
    sndMusicOn = 0;
    EXPECT_EQ(sndKitMusicVolume(), 0);
    sndMusicOn = 1;
    sndMusicVolume = 128;
    // The setting goes up to 128 but the engine's volume ends at 127, so the top value is lowered
    // by one; a negative setting becomes 0.
    EXPECT_EQ(sndKitMusicVolume(), 127);
    sndEffectsVolume = -5;
    EXPECT_EQ(sndKitEffectsVolume(), 0);
    sndApplyVolumes();
    audWithEngine([](AudEngine& e) {
        EXPECT_EQ(e.musicTarget, 127);
        // 47 is the distance from the 80 set in SetUp to the new target of 127, covered in a
        // single step.
        EXPECT_EQ(e.musicStep, 47);
        EXPECT_EQ(e.sfxTarget, 0);
    });
    // The engine refuses 128 outright rather than lowering it, which is why the conversion above
    // has to clamp first.
    EXPECT_EQ(audSetMusicVolume(128, 0), AUD_BAD_PARAMETER);
}

TEST_F(Sound, SetVolumesFadesOnlyWhileOutputIsOpen)
{
    // With the output closed this call must leave the target alone; the music volume of 80 from
    // SetUp keeps it nonzero.
    sndSetVolumes(0);
    audWithEngine([](AudEngine& e) { EXPECT_NE(e.musicTarget, 0); });
    ASSERT_TRUE(sndStartOutput());
    sndSetVolumes(2);
    audWithEngine([](AudEngine& e) {
        EXPECT_EQ(e.musicTarget, 0);
        EXPECT_EQ(e.sfxTarget, 0);
        // A step of -3 against a distance of 127 shows a gradual fall, not a jump to silence.
        EXPECT_EQ(e.sfxStep, -3);
    });
    // This brings the effects back to their setting, 128 clamped to 127.
    sndSetVolumes(1);
    audWithEngine([](AudEngine& e) { EXPECT_EQ(e.sfxTarget, 127); });
}

TEST_F(Sound, OutputOpensAtTheSettings)
{
    ASSERT_TRUE(sndStartOutput());
    EXPECT_TRUE(sndOutputOpen);
    EXPECT_TRUE(audOutputActive());
    // In numbers: 40 ms is 882 frames, half of that is 441, and the next power of two is 512.
    EXPECT_EQ(ScriptedDevice::frames, 512u);   // half of 40 ms at 22050 Hz, to a power of two
    EXPECT_EQ(audOpenOutput(nullptr, 22050, 3, 40), AUD_OUTPUT_ACTIVE);
    // Closed before the next check, so that the answer for an already active output cannot hide
    // the refusal of the 4000 Hz rate.
    sndStopOutput();
    EXPECT_FALSE(sndOutputOpen);
    EXPECT_EQ(audOpenOutput(nullptr, 4000, 3, 40), AUD_BAD_PARAMETER);
}

TEST_F(Sound, OutputFailuresLeaveItClosed)
{
    ScriptedDevice::answers = {AUD_UNSUPPORTED_DEVICE};
    EXPECT_FALSE(sndStartOutput());
    EXPECT_FALSE(sndOutputOpen);
    ScriptedDevice::answers = {AUD_DEVICE_BUSY};
    // With the dialog switched off a busy device fails at once. Two opens in total show that
    // neither failure was retried.
    sndShowBusyDialog = 0;
    EXPECT_FALSE(sndStartOutput());
    EXPECT_EQ(ScriptedDevice::opens, 2);
}

// Each change of display starts the output again: a device that keeps
// failing the same way is logged once, a new failure and a failure after
// the output had opened again are logged anew.
TEST_F(Sound, AnOutputThatKeepsFailingIsReportedOnce)
{
    LogCapture log;
    sndShowBusyDialog = 0;
    ScriptedDevice::answers = {AUD_UNSUPPORTED_DEVICE, AUD_UNSUPPORTED_DEVICE, AUD_DEVICE_BUSY, AUD_OK,
                               AUD_DEVICE_BUSY};
    // Output is not stopped between rounds, yet the fifth start must still reach the device after
    // the fourth one opened it. Busy is logged twice because that good start lies between the two
    // failures.
    for (int i = 0; i < 5; ++i)
        sndStartOutput();
    EXPECT_EQ(ScriptedDevice::opens, 5);
    // The output's format is said once a process, at its first good start.
    std::vector<std::string> lines = log.lines();
    // Whether that line shows up depends on which tests ran earlier in the same process, so it is
    // taken out before comparing.
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("SND: Sound output "); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                               "SND: Warning! Could not start output - Unsupported device",
                               "SND: The game runs on without sound",
                               "SND: Warning! Could not start output - Device busy",
                               "SND: The game runs on without sound",
                               "SND: Warning! Could not start output - Device busy",
                               "SND: The game runs on without sound",
                           }));
}

TEST_F(Sound, BusyDeviceRetry)
{
    struct Case {
        const char* name;
        // Lists just the failures: once the queue is empty the device opens. A single busy answer
        // therefore makes the first retry succeed, and two make it fail.
        std::deque<int> answers;
        std::function<void(SoundBusyDialog&)> user;
        bool opened;
        u8 showAgain;
    };
    const Case cases[] = {
        {"retry succeeds", {AUD_DEVICE_BUSY}, [](SoundBusyDialog& d) { d.retry(); }, true, 1},
        {"retry fails, the dialog stays, then cancel", {AUD_DEVICE_BUSY, AUD_DEVICE_BUSY},
         [](SoundBusyDialog& d) {
             d.retry();
             // The retry used up the second busy answer, so the dialog must still be waiting for a
             // choice.
             EXPECT_FALSE(d.ended());
             d.dontShowAgain = true;
             d.cancel();
         },
         false, 0},
        {"closed", {AUD_DEVICE_BUSY}, [](SoundBusyDialog& d) { d.close(); }, false, 1},
        {"retry with the box ticked", {AUD_DEVICE_BUSY},
         [](SoundBusyDialog& d) {
             d.dontShowAgain = true;
             d.retry();
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because a case that ticks the box leaves it at 0 and the next
        // one would get no dialog.
        sndShowBusyDialog = 1;
        ScriptedDevice::answers = c.answers;
        sndSetBusyDialogDriver(c.user);
        EXPECT_EQ(sndStartOutput(), c.opened);
        EXPECT_EQ(sndOutputOpen, c.opened);
        EXPECT_EQ(sndShowBusyDialog, c.showAgain);
        sndStopOutput();
    }
}

TEST_F(Sound, BusyDialogGoesThroughTheDialogSink)
{
    std::vector<host::DialogRequest> seen;
    host::setDialogSink([&](const host::DialogRequest& r) {
        seen.push_back(r);
        // The result is an index into the request's buttons, where 0 is Cancel.
        return 1;   // Retry
    });
    // The first busy answer comes from the start itself and the second from the first retry, so
    // the sink is asked twice. The second retry finds the queue empty and opens.
    ScriptedDevice::answers = {AUD_DEVICE_BUSY, AUD_DEVICE_BUSY};
    EXPECT_TRUE(sndStartOutput());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].templateId, 149);
    EXPECT_EQ(seen[0].title, "Sound Device Busy");
    EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"Cancel", "Retry"}));
    EXPECT_NE(seen[0].text.find("in use by another program"), std::string::npos);
}

TEST_F(Sound, DisabledSoundDoesNothing)
{
    // SetUp has already started the engine with sound on, so it is shut down first and initialised
    // again with the switch off.
    audShutdown();
    sndEnabled = 0;
    sndInit();
    std::string bytes = beep(100, false);
    EXPECT_FALSE(sndStartOutput());
    EXPECT_EQ(ScriptedDevice::opens, 0);
    EXPECT_FALSE(sndLoadMusic("anything"));
    EXPECT_FALSE(sndStartMusic());
    EXPECT_EQ(load(bytes), nullptr);
    EXPECT_EQ(sndPlaySample(nullptr, 22050, 64, 32, 0), 0u);
    // With sound off, changing a voice that does not exist reports 0, whereas the enabled layer
    // answers AUD_BAD_PARAMETER for a voice that has ended.
    EXPECT_EQ(sndSetVoice(1, 22050, 64, 32), 0u);
    EXPECT_FALSE(sndIsVoicePlaying(1));
    sndMusicVolume = 3;
    sndApplyVolumes();
    // The target is neither the 3 set here nor the 80 from SetUp, so the setting never reached the
    // engine.
    audWithEngine([](AudEngine& e) { EXPECT_EQ(e.musicTarget, 127); });
}

TEST_F(Sound, SamplesPlayOnEffectVoices)
{
    AudSample* oneShot = load(beep(200, false));
    AudSample* loop = load(beep(200, true));
    ASSERT_NE(oneShot, nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(sndPlaySample(oneShot, 0xFFFFFFFF, 64, 32, 0), 0u);   // output closed: no voice
    ASSERT_TRUE(sndStartOutput());

    AudVoice v = sndPlaySample(oneShot, 0xFFFFFFFF, 64, 32, 0);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(sndIsVoicePlaying(v));
    EXPECT_FALSE(silent(render(400)));
    render(4000);
    EXPECT_FALSE(sndIsVoicePlaying(v));   // the sample ended

    // The channel that held v is free again; v names nothing now.
    AudVoice w = sndPlaySample(loop, 11025, 32, 0, 0);
    ASSERT_NE(w, 0u);
    EXPECT_NE(w, v);
    // A voice that has ended must not act on the sound that came after it: stopping v leaves w
    // playing, and changing v is refused.
    sndStopVoice(v);
    EXPECT_TRUE(sndIsVoicePlaying(w));
    EXPECT_EQ(sndSetVoice(v, 11025, 64, 32), static_cast<u32>(AUD_BAD_PARAMETER));
    EXPECT_EQ(sndSetVoice(w, 22050, 64, 128), 0u);
    audWithEngine([&](AudEngine& e) {
        // The low six bits of a voice give its channel index.
        const AudChannel& c = e.channels[w & 63];
        EXPECT_EQ(c.volume, 32767);
        // Pan 128 arrives as 0x8000, the special value 32768 from the scale test.
        EXPECT_EQ(c.pan, 0x8000);
        // The step is 16.16 fixed point: a 22050 Hz sample mixed at 22050 Hz moves one source
        // frame per output frame, which is 65536. At the earlier 11025 Hz it would be half that.
        EXPECT_EQ(c.step, 65536);
    });

    // Eight effect voices, then none.
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(sndPlaySample(loop, 22050, 64, 32, 0), 0u) << i;
    // w and the seven voices just started fill the eight places, so the ninth request gets 0 until
    // w is stopped.
    EXPECT_EQ(sndPlaySample(loop, 22050, 64, 32, 0), 0u);
    sndStopVoice(w);
    EXPECT_NE(sndPlaySample(loop, 22050, 64, 32, 0), 0u);

    // Freeing a sample silences its voices first.
    sndFreeSample(loop);
    // The eight voices were all looping and would not have ended by themselves, so silence shows
    // that freeing the sample stopped them.
    EXPECT_TRUE(silent(render(400)));
    sndFreeSample(oneShot);
}

TEST_F(Sound, SongsLoadStartRestartAndUnload)
{
    TempDir dir;
    // The dot in the directory name checks that an extension is looked for in the last part of the
    // path only; otherwise "tune" would not get its ".am".
    std::filesystem::create_directories(dir / "music" / "lev.1");
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    song.title = "Tune";
    testing_support::writeFile(dir / "music" / "lev.1" / "tune.am", forge::writeSongAM(song));
    std::string base = dir.path().string();

    EXPECT_FALSE(sndStartMusic());   // no music loaded
    // Names come with backslashes, while the file was written through std::filesystem, so loading
    // has to convert the separators. A missing file gives false and is not fatal.
    EXPECT_FALSE(sndLoadMusic((base + "\\music\\lev.1\\missing").c_str()));
    EXPECT_FALSE(sndLoadMusic((base + "\\music\\lev.1\\tune.bin").c_str()));   // keeps its extension
    EXPECT_FALSE(sndLoadMusic((base + "\\" + std::string(300, 'x')).c_str()));   // too long: refused
    ASSERT_TRUE(sndLoadMusic((base + "\\music\\lev.1\\tune").c_str()));
    audWithEngine([](AudEngine& e) {
        // An ASSERT inside the lambda leaves just the lambda, which is enough to keep the next
        // line from reading a null module.
        ASSERT_NE(e.module, nullptr);
        EXPECT_STREQ(e.module->header.title, "Tune");
    });
    EXPECT_TRUE(sndStartMusic());
    EXPECT_FALSE(sndStartMusic());   // already playing
    sndRestartMusic();
    audWithEngine([](AudEngine& e) {
        EXPECT_EQ(e.song.orderIndex, 0);
        EXPECT_EQ(e.song.row, 0);
        EXPECT_EQ(e.song.breakFlag, 1);
    });
    ASSERT_TRUE(sndStartOutput());
    // Lets the mixer play part of the song first, so the unload happens with output open and music
    // running.
    render(22050);
    sndUnloadMusic();
    audWithEngine([](AudEngine& e) {
        EXPECT_EQ(e.module, nullptr);
        EXPECT_FALSE(e.song.playing);
    });
}

TEST_F(Sound, DamagedSongIsFatal)
{
    TempDir dir;
    std::string bytes = forge::writeSongAM(tinySong("C-5 01 .. ...\n"));
    // Dropping the last 30 bytes leaves a file that exists but is cut short, which unlike a
    // missing one must end the program.
    testing_support::writeFile(dir / "bad.am", bytes.substr(0, bytes.size() - 30));
    std::string name = (dir / "bad").string();
    // Runs in a child process because the load is expected not to return. The sink prints the
    // message so that the parent can find it in the output.
    auto result = testing_support::runInChild([&] {
        host::setDialogSink([](const host::DialogRequest& r) {
            std::printf("%s\n", r.text.c_str());
            return 0;
        });
        sndLoadMusic(name.c_str());
        std::printf("returned\n");
        return 0;
    });
    EXPECT_EQ(result.output.find("returned"), std::string::npos) << result.output;
    // The message names the file.
    EXPECT_NE(result.output.find("Could not load music " + name + ".am - File is damaged"), std::string::npos)
        << result.output;
}

TEST_F(Sound, PropertiesDialog)
{
    ASSERT_TRUE(sndStartOutput());
    sndSetPropertiesDialogDriver([](SoundPropertiesDialog& d) {
        using D = SoundPropertiesDialog;
        // The trackbar runs upside down: its position is 128 minus the volume, so 80 shows as 48.
        EXPECT_EQ(d.trackbar(D::MUSIC_VOLUME), 128 - 80);
        EXPECT_TRUE(d.checked(D::RATE_MEDIUM));
        EXPECT_TRUE(d.checked(D::STEREO));
        EXPECT_FALSE(d.checked(D::INTERPOLATION));
        EXPECT_EQ(d.icon(D::MUSIC_ICON), 139);
        d.moveTrackbar(D::MUSIC_VOLUME, 128);   // bottom: silent
        EXPECT_EQ(sndMusicVolume, 0);
        EXPECT_EQ(d.icon(D::MUSIC_ICON), 140);
        d.click(D::EFFECTS_MUTE);
        EXPECT_FALSE(sndEffectsOn);
        EXPECT_EQ(d.icon(D::EFFECTS_ICON), 122);
        int opens = ScriptedDevice::opens;
        d.click(D::RATE_HIGH);
        EXPECT_EQ(sndMixRate, 44100u);
        d.click(D::INTERPOLATION);
        // Interpolation adds 4 to the options, turning 3 into 7.
        EXPECT_EQ(sndMixOptions, 7u);
        // The rate and the interpolation click each open the device once more, which needs the
        // output started at the top of this test.
        EXPECT_EQ(ScriptedDevice::opens, opens + 2);   // each heard at once
        d.click(D::CANCEL);
    });
    EXPECT_FALSE(sndRunPropertiesDialog());
    // Cancel restores the switches, volumes and rate; options stay.
    EXPECT_EQ(sndMusicVolume, 80);
    EXPECT_TRUE(sndEffectsOn);
    EXPECT_EQ(sndMixRate, 22050u);
    EXPECT_EQ(sndMixOptions, 7u);

    sndSetPropertiesDialogDriver([](SoundPropertiesDialog& d) {
        d.moveTrackbar(SoundPropertiesDialog::EFFECTS_VOLUME, 28);
        d.click(SoundPropertiesDialog::OK);
    });
    EXPECT_TRUE(sndRunPropertiesDialog());
    // Position 28 is volume 128 - 28 = 100, and OK keeps it.
    EXPECT_EQ(sndEffectsVolume, 100);

    sndSetPropertiesDialogDriver([](SoundPropertiesDialog& d) {
        d.click(SoundPropertiesDialog::MUSIC_MUTE);
        // Closing the window counts as Cancel, so the mute is undone.
        d.close();
    });
    EXPECT_FALSE(sndRunPropertiesDialog());
    EXPECT_TRUE(sndMusicOn);
}

TEST(SoundDevice, MixesThroughTheSdlDevice)
{
    // SDL's dummy driver (set by the test environment) runs the callback as
    // a real device would.
    const SavedPlatformSettings saved;
    // The last argument, 0, keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    audSetOutputDevice(nullptr);
    sndEnabled = 1;
    sndInit();
    audSetMemoryFuncs(nullptr, nullptr, nullptr);
    ASSERT_TRUE(sndStartOutput());
    u32 before = 0, after = 0;
    // Read through audWithEngine because the device's thread may be changing the counter at the
    // same time.
    audWithEngine([&](AudEngine& e) { before = e.frameCounter; });
    // The device's thread mixes when the machine lets it: wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audWithEngine([&](AudEngine& e) { after = e.frameCounter; });
    } while (after == before && std::chrono::steady_clock::now() < deadline);
    EXPECT_GT(after, before) << "the device never called the mixer";
    sndStopOutput();
    audShutdown();
}
