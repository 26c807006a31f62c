// What the tests of the scoreboards, the replay screen and the high scores
// share: a 640 x 480 desktop with a GUI manager that launches the screens,
// a clock the test moves, and the game state the screens read (local
// players, the player record's results, the other player's data store, the
// level name and totals), all put back after each test.
#pragma once

#include "framework/dialog_store.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/tests/gui_fixture.h"
#include "frontend/gui_manager.h"
#include "gamedata/global_data.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/player.h"
#include "platform/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace frontend_testing {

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

// The dialogs of the screens made from a template: the high scores and the
// replay screen.
constexpr char kScreenScript[] = R"(#DEFINE FNT 1
#DEFINE HIGH_SCORES 1006
#DEFINE REPLAY 1019
FONT FNT font:Afont 1 0
DEFAULTFONT FNT
DIALOG HIGH_SCORES 0 0 SIZE 640 480 BEGIN
END
DIALOG REPLAY 0 0 SIZE 640 480 BEGIN
END
)";

class ScreenTest : public framework_testing::GuiTest {
protected:
    ScreenTest()
        : savedDesktop_(theKGuiDesktop), savedTicks_(KGuiTickCount), savedWidth_(vidGameWidth),
          savedHeight_(vidGameHeight), savedManager_(GuiManager), savedPlayers_(NumLocalPlayers),
          savedCurrent_(CurrentPlayer), savedQuit_(QuitReason), savedTotals_{LevelPosterTotal, LevelOskarTotal,
                                                                             LevelFilmCanTotal},
          savedResults_(PlayerResults::Of(LocalPlayer)), madeStores_(!GetPlayerGlobalData(1))
    {
        std::memcpy(savedLevel_, CurrentLevelName, sizeof savedLevel_);
        s_now = 1000;
        KGuiTickCount = [] { return s_now; };
        vidGameWidth = 640;
        vidGameHeight = 480;
        if (madeStores_)
            CreateGlobalDataManagers();
        GetPlayerGlobalData(2)->Clear();

        theKGuiDesktop = nullptr;  // the manager deletes the desktop it finds
        gui = std::make_unique<CGuiManager>();
        GuiManager = gui.get();
        desktop = std::make_unique<KGuiDesktop>();
        desktop->SetScreenRect({0, 0, 640, 480});
        auto* root = new KGuiWindow;
        root->Create(0, WS_VISIBLE, 0, 0, 640, 480, nullptr, 0);
        desktop->SetRoot(root);
        screen = &Screen(640, 480);
        KGuiDialogStore::Create();
        WriteProgramFile("menu.ini", forge::Bytes{std::begin(kScreenScript), std::end(kScreenScript) - 1});
        KGuiDialogStore::LoadScript("menu.ini");
        EXPECT_TRUE(manager.reports.empty()) << ::testing::PrintToString(manager.reports);

        NumLocalPlayers = 1;
        CurrentPlayer = 1;
        QuitReason = 0;
        PlayerResults{}.Into(LocalPlayer);
    }

    ~ScreenTest() override
    {
        if (gui->m_currentScreen)
            desktop->SendMessage(gui->m_currentScreen, WM_DESTROY, 0, 0);
        gui->m_currentScreen = nullptr;
        // The manager deletes the desktop it finds: the test's own goes first.
        desktop.reset();
        theKGuiDesktop = nullptr;
        gui.reset();
        KGuiDialogStore::Destroy();
        if (madeStores_)
            DestroyGlobalDataManagers();
        else
            GetPlayerGlobalData(2)->Clear();
        theKGuiDesktop = savedDesktop_;
        KGuiTickCount = savedTicks_;
        vidGameWidth = savedWidth_;
        vidGameHeight = savedHeight_;
        GuiManager = savedManager_;
        NumLocalPlayers = savedPlayers_;
        CurrentPlayer = savedCurrent_;
        QuitReason = savedQuit_;
        LevelPosterTotal = savedTotals_[0];
        LevelOskarTotal = savedTotals_[1];
        LevelFilmCanTotal = savedTotals_[2];
        savedResults_.Into(LocalPlayer);
        std::memcpy(CurrentLevelName, savedLevel_, sizeof savedLevel_);
    }

    // One front-end frame, 10 ms after the last: animate, deliver, render.
    void Frame()
    {
        s_now += 10;
        desktop->AnimateAll();
        desktop->DispatchPosted();
        desktop->Render(*screen);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // The current screen as a T, or null.
    template <typename T>
    T* Current() const
    {
        return gui->m_currentScreen ? dynamic_cast<T*>(gui->m_currentScreen) : nullptr;
    }

    // A key as the GUI manager hands it on: the character, then the key-up.
    void Type(KGuiWindow* to, const std::string& text)
    {
        for (char c : text) {
            desktop->SendMessage(to, WM_CHAR, static_cast<u8>(c), 1);
            desktop->SendMessage(to, WM_KEYUP, static_cast<u8>(c), 1);
        }
    }
    void KeyUp(KGuiWindow* to, u32 key) { desktop->SendMessage(to, WM_KEYUP, key, 1); }

    // The other player's results in his data store.
    static void SetStored(i32 player, const std::string& key, i32 value)
    {
        GetPlayerGlobalData(player)->Set("player", key, DataValue::FromInt(value));
    }

    static inline u32 s_now = 0;
    std::unique_ptr<CGuiManager> gui;
    std::unique_ptr<KGuiDesktop> desktop;
    KGfxMemorySurface* screen = nullptr;

private:
    KGuiDesktop* savedDesktop_;
    u32 (*savedTicks_)();
    u32 savedWidth_, savedHeight_;
    CGuiManager* savedManager_;
    i32 savedPlayers_, savedCurrent_, savedQuit_;
    i32 savedTotals_[3];
    PlayerResults savedResults_;
    bool madeStores_;
    char savedLevel_[sizeof CurrentLevelName];
};

}  // namespace frontend_testing
