// A 640 x 480 desktop with a fresh GUI manager for the tests of screens:
// frames run on the test's own clock, keys and presses go in as the GUI
// manager posts them, and the configuration is written into the test's
// user folder.
#pragma once

#include "framework/dialog_store.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/tests/gui_fixture.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_classes.h"
#include "gameplay/config_file.h"
#include "gameplay/tests/gameplay_testing.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <cstring>
#include <memory>

namespace screen_testing {

class ScreenTest : public framework_testing::GuiTest {
protected:
    ScreenTest()
        : savedDesktop_(theKGuiDesktop), savedTicks_(KGuiTickCount), savedWidth_(vidGameWidth),
          savedHeight_(vidGameHeight), savedManager_(GuiManager), savedAppInfo_(platformAppInfo),
          savedDifficulty_(Difficulty), savedCurrentPlayer_(CurrentPlayer), savedMusic_(sndMusicVolume),
          savedEffects_(sndEffectsVolume)
    {
        std::memcpy(savedControls_, ControlTable, sizeof ControlTable);
        std::memcpy(savedBindings_, ControlBindings, sizeof ControlBindings);
        gameplay_testing::useTestAppInfo();
        SetDefaultConfig();
        s_now = 1000;
        KGuiTickCount = [] { return s_now; };
        vidGameWidth = 640;
        vidGameHeight = 480;
        desktop = std::make_unique<KGuiDesktop>();
        desktop->SetScreenRect({0, 0, 640, 480});
        auto* root = new KGuiWindow;
        root->Create(0, WS_VISIBLE, 0, 0, 640, 480, nullptr, 0);
        desktop->SetRoot(root);
        theKGuiDesktop = nullptr;  // the manager deletes the desktop it finds
        guiManager = std::make_unique<CGuiManager>();
        theKGuiDesktop = desktop.get();
        GuiManager = guiManager.get();
        screen = &Screen(640, 480);
        // The screens made from templates have one each (the manager ends
        // the store when it goes).
        const std::string script = "ENUM Fonts { FONT_TEST = 1 };\n"
                                   "FONT FONT_TEST font:Afont 1 0\n"
                                   "DEFAULTFONT FONT_TEST\n"
                                   "ENUM Screens { SOUND = 1007, LOAD, REEL, DIFFICULTY = 1011, PAD, KEYS };\n"
                                   "DIALOG SOUND 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG LOAD 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG REEL 306 15 TRANSPARENT BEGIN END\n"
                                   "DIALOG DIFFICULTY 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG PAD 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG KEYS 0 0 SIZE 640 480 BEGIN END\n";
        WriteProgramFile("screens.ini", forge::Bytes(script.begin(), script.end()));
        KGuiDialogStore::Create();
        KGuiDialogStore::LoadScript("screens.ini");
    }

    ~ScreenTest() override
    {
        CloseScreen();
        desktop.reset();
        theKGuiDesktop = nullptr;
        guiManager.reset();
        KGuiDialogStore::Destroy();
        theKGuiDesktop = savedDesktop_;
        KGuiTickCount = savedTicks_;
        vidGameWidth = savedWidth_;
        vidGameHeight = savedHeight_;
        GuiManager = savedManager_;
        platformAppInfo = savedAppInfo_;
        Difficulty = savedDifficulty_;
        CurrentPlayer = savedCurrentPlayer_;
        sndMusicVolume = savedMusic_;
        sndEffectsVolume = savedEffects_;
        std::memcpy(ControlTable, savedControls_, sizeof ControlTable);
        std::memcpy(ControlBindings, savedBindings_, sizeof ControlBindings);
    }

    void CloseScreen()
    {
        if (guiManager && guiManager->m_currentScreen && theKGuiDesktop)
            theKGuiDesktop->SendMessage(guiManager->m_currentScreen, WM_DESTROY, 0, 0);
        if (guiManager)
            guiManager->m_currentScreen = nullptr;
    }

    KGuiWindow* Current() const { return guiManager->m_currentScreen; }
    template <class T>
    T* CurrentAs() const
    {
        return dynamic_cast<T*>(Current());
    }

    // One front-end frame, 10 ms after the last.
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
    // the window that has the focus.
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
    // Enter on a button: its press reaches its screen at the next step.
    void Press(KGuiWindow* button)
    {
        ASSERT_NE(button, nullptr);
        desktop->SetFocus(button);
        Key(VK_RETURN);
        Frames(2);
    }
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

    static inline u32 s_now = 0;
    std::unique_ptr<KGuiDesktop> desktop;
    std::unique_ptr<CGuiManager> guiManager;
    KGfxMemorySurface* screen = nullptr;

private:
    KGuiDesktop* savedDesktop_;
    u32 (*savedTicks_)();
    u32 savedWidth_, savedHeight_;
    CGuiManager* savedManager_;
    const AppInfo* savedAppInfo_;
    i32 savedDifficulty_, savedCurrentPlayer_, savedMusic_, savedEffects_;
    ControlEntry savedControls_[PLAYER_SLOTS];
    u32 savedBindings_[BINDING_SETS][BINDING_ACTIONS][BINDING_CODES];
};

// A screen kind's class replaced for the test's time.
class ScopedScreenClass {
public:
    ScopedScreenClass(ScreenKind kind, const CRuntimeClass* replacement) : entry_(ScreenClassOf(kind)), saved_(entry_)
    {
        entry_.runtimeClass = replacement;
        entry_.fromTemplate = false;
    }
    ~ScopedScreenClass() { entry_ = saved_; }

private:
    ScreenClass& entry_;
    ScreenClass saved_;
};

}  // namespace screen_testing
