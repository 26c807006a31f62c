// What the tests of screens share: a 640 x 480 desktop with a fresh GUI
// manager that launches the screens, frames on a clock the test moves, keys
// and presses as the GUI manager hands them on, and the dialog templates of
// the screens made from one. Two kinds of screen add the game state they
// read: the scoreboards, the replay screen and the high scores (local
// players, the player record's results, the other player's data store, the
// level name and totals), and the settings and saved-game screens (the
// configuration, written into the test's user folder). Everything is put
// back after each test.
#pragma once

#include "framework/dialog_store.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/tests/gui_fixture.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_classes.h"
#include "gamedata/global_data.h"
#include "gameplay/config_file.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/player.h"
#include "gameplay/tests/gameplay_testing.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace frontend_testing {

class ScreenTest : public framework_testing::GuiTest {
protected:
    ScreenTest()
    {
        s_now = 1000;
        KGuiTickCount = [] { return s_now; };
        vidGameWidth = 640;
        vidGameHeight = 480;
        theKGuiDesktop = nullptr;  // the manager deletes the desktop it finds
        gui = std::make_unique<CGuiManager>();
        GuiManager = gui.get();
        desktop = framework_testing::WholeScreenDesktop();
        screen = &Screen(640, 480);
    }

    ~ScreenTest() override
    {
        CloseScreen();
        // The manager deletes the desktop it finds: the test's own goes first.
        desktop.reset();
        theKGuiDesktop = nullptr;
        gui.reset();
        KGuiDialogStore::Destroy();
    }

    // The dialog templates of the screens made from one, from a script
    // written into the program folder as `file` (the manager ends the store
    // when it goes).
    void LoadScreens(const std::string& file, const std::string& script)
    {
        KGuiDialogStore::Create();
        WriteProgramFile(file, forge::Bytes(script.begin(), script.end()));
        KGuiDialogStore::LoadScript(file.c_str());
        EXPECT_TRUE(manager.reports.empty()) << ::testing::PrintToString(manager.reports);
    }

    void CloseScreen()
    {
        if (gui && gui->m_currentScreen && theKGuiDesktop)
            theKGuiDesktop->SendMessage(gui->m_currentScreen, WM_DESTROY, 0, 0);
        if (gui)
            gui->m_currentScreen = nullptr;
    }

    // The current screen as a T, or null.
    template <typename T = KGuiWindow>
    T* Current() const
    {
        return gui->m_currentScreen ? dynamic_cast<T*>(gui->m_currentScreen) : nullptr;
    }

    // One front-end frame, 10 ms after the last: deliver, animate, deliver,
    // render.
    void Frame()
    {
        s_now += 10;
        desktop->DispatchPosted();
        desktop->AnimateAll();
        desktop->DispatchPosted();
        desktop->Render(*screen);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // A key as the GUI manager delivers it: a key-up with the key's code to
    // the window that has the focus, or the characters of a text.
    void Key(u32 code)
    {
        desktop->PostMessage(nullptr, WM_KEYUP, code, 1);
        Frame();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            desktop->PostMessage(nullptr, WM_CHAR, static_cast<u8>(c), 1);
        Frame();
    }
    // The same to one window at once: each character, then its key-up.
    void Type(KGuiWindow* to, const std::string& text)
    {
        for (char c : text) {
            desktop->SendMessage(to, WM_CHAR, static_cast<u8>(c), 1);
            desktop->SendMessage(to, WM_KEYUP, static_cast<u8>(c), 1);
        }
    }
    void KeyUp(KGuiWindow* to, u32 key) { desktop->SendMessage(to, WM_KEYUP, key, 1); }
    // Enter on a button: its press reaches its screen at the next step.
    void Press(KGuiWindow* button)
    {
        ASSERT_NE(button, nullptr);
        desktop->SetFocus(button);
        Key(VK_RETURN);
        Frames(2);
    }

    static inline u32 s_now = 0;
    std::unique_ptr<CGuiManager> gui;
    std::unique_ptr<KGuiDesktop> desktop;
    KGfxMemorySurface* screen = nullptr;

private:
    testing_support::ScopedOverride<KGuiDesktop*, u32 (*)(), u32, u32, CGuiManager*> keep_{
        theKGuiDesktop, KGuiTickCount, vidGameWidth, vidGameHeight, GuiManager};
};

// The results of the player record that the screens read and write.
struct PlayerResults {
    i32 lives, index;
    i32 score[kLevelSlots], posters[kLevelSlots], oskars[kLevelSlots], filmCans[kLevelSlots];
    u8 played[sizeof Tplayer::m_levelPlayed];

    static PlayerResults Of(const Tplayer& p)
    {
        PlayerResults r{};
        r.lives = p.m_lives;
        r.index = p.m_levelIndex;
        std::memcpy(r.score, p.m_levelScore, sizeof r.score);
        std::memcpy(r.posters, p.m_levelPosters, sizeof r.posters);
        std::memcpy(r.oskars, p.m_levelOskars, sizeof r.oskars);
        std::memcpy(r.filmCans, p.m_levelFilmCans, sizeof r.filmCans);
        std::memcpy(r.played, p.m_levelPlayed, sizeof r.played);
        return r;
    }
    void Into(Tplayer& p) const
    {
        p.m_lives = lives;
        p.m_levelIndex = index;
        std::memcpy(p.m_levelScore, score, sizeof score);
        std::memcpy(p.m_levelPosters, posters, sizeof posters);
        std::memcpy(p.m_levelOskars, oskars, sizeof oskars);
        std::memcpy(p.m_levelFilmCans, filmCans, sizeof filmCans);
        std::memcpy(p.m_levelPlayed, played, sizeof played);
    }
};

// The scoreboards, the replay screen and the high scores: one local player
// with empty results, the other player's data store empty.
class ResultsScreenTest : public ScreenTest {
protected:
    ResultsScreenTest() : savedResults_(PlayerResults::Of(LocalPlayer)), madeStores_(!GetPlayerGlobalData(1))
    {
        // The high scores' table and typing without the screen's pictures,
        // which these tests do not write: the screen is shown all the same.
        ScreenClassOf(ScreenKind::HighScores).missing = nullptr;
        if (madeStores_)
            CreateGlobalDataManagers();
        GetPlayerGlobalData(2)->Clear();
        LoadScreens("menu.ini", "#DEFINE FNT 1\n"
                                "#DEFINE HIGH_SCORES 1006\n"
                                "#DEFINE REPLAY 1019\n"
                                "FONT FNT font:Afont 1 0\n"
                                "DEFAULTFONT FNT\n"
                                "DIALOG HIGH_SCORES 0 0 SIZE 640 480 BEGIN\n"
                                "END\n"
                                "DIALOG REPLAY 0 0 SIZE 640 480 BEGIN\n"
                                "END\n");
        NumLocalPlayers = 1;
        CurrentPlayer = 1;
        QuitReason = 0;
        PlayerResults{}.Into(LocalPlayer);
    }

    ~ResultsScreenTest() override
    {
        CloseScreen();
        if (madeStores_)
            DestroyGlobalDataManagers();
        else
            GetPlayerGlobalData(2)->Clear();
        savedResults_.Into(LocalPlayer);
    }

    // The other player's results in his data store.
    static void SetStored(i32 player, const std::string& key, i32 value)
    {
        GetPlayerGlobalData(player)->Set("player", key, DataValue::FromInt(value));
    }

private:
    testing_support::ScopedOverride<ScreenClass> art_{ScreenClassOf(ScreenKind::HighScores)};
    testing_support::ScopedOverride<i32, i32, i32, i32, i32, i32, char[sizeof CurrentLevelName]> keep_{
        NumLocalPlayers, CurrentPlayer, QuitReason, LevelPosterTotal, LevelOskarTotal, LevelFilmCanTotal,
        CurrentLevelName};
    PlayerResults savedResults_;
    bool madeStores_;
};

// The settings and saved-game screens: the game's record and its default
// configuration, written into the test's user folder.
class ConfigScreenTest : public ScreenTest {
protected:
    ConfigScreenTest()
    {
        gameplay_testing::useTestAppInfo();
        SetDefaultConfig();
        LoadScreens("screens.ini", "ENUM Fonts { FONT_TEST = 1 };\n"
                                   "FONT FONT_TEST font:Afont 1 0\n"
                                   "DEFAULTFONT FONT_TEST\n"
                                   "ENUM Screens { SOUND = 1007, LOAD, REEL, DIFFICULTY = 1011, PAD, KEYS };\n"
                                   "DIALOG SOUND 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG LOAD 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG REEL 306 15 TRANSPARENT BEGIN END\n"
                                   "DIALOG DIFFICULTY 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG PAD 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG KEYS 0 0 SIZE 640 480 BEGIN END\n");
    }

    // A settings screen stores the configuration when it goes: it goes while
    // the game's record is still in place.
    ~ConfigScreenTest() override { CloseScreen(); }

    // The animation "stem:Aname" of frames plain pictures, w x h, each of
    // its own colour, in stem.a with its pictures in stem.res.
    void WriteAnimation(const std::string& stem, const std::string& name, int frames, u16 w, u16 h) const
    {
        forge::AnimRecord animation;
        animation.name = "a" + name;
        animation.width = w;
        animation.height = h;
        animation.layers.push_back({0, std::vector<forge::AnimCell>(static_cast<size_t>(frames))});
        std::vector<forge::PackageEntry> pictures;
        for (int f = 0; f < frames; ++f) {
            const std::string picture = "i" + name + std::to_string(f);
            const u32 colour = forge::opaque(static_cast<u8>(16 * f), 128, static_cast<u8>(255 - 16 * f));
            pictures.push_back({picture, forge::writeKimg(forge::plainKimg(forge::Picture(w, h, colour), 3))});
            animation.layers[0].cells[static_cast<size_t>(f)].image = static_cast<u16>(f);
            animation.images.push_back(stem + ":" + picture);
        }
        WriteProgramFile(stem + ".a", forge::writePackage({{animation.name, forge::writeAnim(animation)}}));
        WriteProgramFile(stem + ".res", forge::writePackage(pictures));
    }
    std::filesystem::path ConfigFile() const { return UserFolder() / "mirthwick" / CONFIG_FILE_NAME; }

private:
    testing_support::ScopedOverride<PlatformHooks, i32, i32, i32, i32, ControlEntry[PLAYER_SLOTS],
                                    u32[BINDING_SETS][BINDING_ACTIONS][BINDING_CODES]>
        keep_{platformHooks, Difficulty,     CurrentPlayer, sndMusicVolume, sndEffectsVolume, ControlTable,
              ControlBindings};
};

// A screen kind's class replaced for the test's time.
class ScopedScreenClass {
public:
    ScopedScreenClass(ScreenKind kind, const CRuntimeClass* replacement) : keep_(ScreenClassOf(kind))
    {
        ScreenClassOf(kind).runtimeClass = replacement;
        ScreenClassOf(kind).fromTemplate = false;
    }

private:
    testing_support::ScopedOverride<ScreenClass> keep_;
};

}  // namespace frontend_testing
