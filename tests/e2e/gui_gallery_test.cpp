// The control gallery of the sample world: dialog 9000 of the "menu.ini"
// the build made in game/, with its fonts and pictures, built by the dialog
// box on a 640 x 480 desktop, rendered into a 5-6-5 screen as the front end
// draws, and driven with posted mouse and key messages as the GUI manager
// posts them. The gallery is the owner of its controls and hears every
// notification they send.
#include "framework/dialog_box.h"
#include "framework/dialog_store.h"
#include "framework/gui_button.h"
#include "framework/gui_combo_box.h"
#include "framework/gui_desktop.h"
#include "framework/gui_edit.h"
#include "framework/gui_list_box.h"
#include "framework/gui_list_ctrl.h"
#include "framework/gui_slider.h"
#include "framework/gui_static_text.h"
#include "framework/memory_surface.h"
#include "framework/tests/gui_fixture.h"
#include "host/win_defs.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

namespace {

using Note = std::pair<i32, u32>;  // control id, code
using Notes = std::vector<Note>;

const std::filesystem::path kGame = std::filesystem::absolute("game");

// The gallery's ids in menu.ini.
enum : i32 {
    kStar = 1, kTitle, kCheck, kPlay, kList, kName, kLevel, kVolume, kSpeed, kPanel, kPlayers,
    kDone = 10000, kGallery = 9000,
};
// Where the dialog lies on the screen.
constexpr i32 kLeft = 160, kTop = 120;

class Gallery : public KGuiDialogBox {
public:
    i32 OnControlCommand(i32 id, u32 code, LPARAM lParam) override
    {
        commands.push_back({id, code});
        return KGuiDialogBox::OnControlCommand(id, code, lParam);
    }
    void OnHScroll(u32 code, u32, LPARAM) override { scrolls.push_back({kVolume, code}); }
    void OnVScroll(u32 code, u32, LPARAM) override { scrolls.push_back({kSpeed, code}); }
    Notes commands, scrolls;
};

class GalleryTest : public framework_testing::FrameworkTest {
protected:
    GalleryTest() : home_("MIRTHWICK_HOME", kGame.string()), savedDesktop_(theKGuiDesktop)
    {
        Drive().SetSearchPaths({});
        Drive().SetFilter(framework_testing::resolveResourceName);
        KGuiDialogStore::Create();
        KGuiDialogStore::LoadScript("menu.ini");
        desktop_ = framework_testing::WholeScreenDesktop();
        screen_.Attach(640, 480, KGFX_FORMAT_565, 0, nullptr);
        screen_.Lock();
    }
    ~GalleryTest() override
    {
        desktop_.reset();
        theKGuiDesktop = savedDesktop_;
        KGuiDialogStore::Destroy();
    }

    Gallery* Build()
    {
        auto* gallery = new Gallery;
        EXPECT_TRUE(gallery->Create(0, WS_VISIBLE, 0, 0, 640, 480, nullptr, kGallery));
        gallery->CreateFromTemplate(kGallery);
        return gallery;
    }
    void Render() { desktop_->Render(screen_); }
    void Post(u32 msg, WPARAM wParam, LPARAM lParam)
    {
        desktop_->PostMessage(nullptr, msg, wParam, lParam);
        desktop_->DispatchPosted();
    }
    // A click at a point of the dialog: the pointer moves there, presses
    // and lets go.
    void Click(i32 x, i32 y)
    {
        const LPARAM at = host::makeLParam(static_cast<unsigned>(kLeft + x), static_cast<unsigned>(kTop + y));
        Post(WM_MOUSEMOVE, 0, at);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Post(WM_LBUTTONUP, 0, at);
    }
    // A key as the GUI manager posts it: the character, then the key-up.
    void Type(u32 key, char character = 0)
    {
        if (character)
            Post(WM_CHAR, static_cast<u8>(character), 1);
        Post(WM_KEYUP, key, 1);
    }
    // How many pixels of the colour lie in the rectangle of the dialog.
    int Count(RECT r, u8 red, u8 green, u8 blue)
    {
        const u32 colour = forge::kimgPixel(3, red, green, blue);
        int n = 0;
        for (i32 y = kTop + r.top; y < kTop + r.bottom; ++y)
            for (i32 x = kLeft + r.left; x < kLeft + r.right; ++x)
                n += screen_.GetPixel(x, y) == colour;
        return n;
    }

    framework_testing::KeepingManager manager;
    std::unique_ptr<KGuiDesktop> desktop_;

private:
    testing_support::ScopedEnv home_;
    KGuiDesktop* savedDesktop_;
    KGfxMemorySurface screen_;
};

TEST_F(GalleryTest, ShowsEveryKindOfControlAndTellsItsOwnerWhatThePlayerDoes)
{
    ASSERT_TRUE(std::filesystem::exists(kGame / "menu.ini"));
    EXPECT_EQ(manager.reports, std::vector<std::string>{});
    Gallery* gallery = Build();
    EXPECT_EQ(manager.reports, std::vector<std::string>{});
    EXPECT_EQ(gallery->m_windowRect, (RECT{kLeft, kTop, kLeft + 320, kTop + 240}));  // the background's size

    const struct {
        i32 id;
        const CRuntimeClass* kind;
    } controls[] = {
        {kStar, RUNTIME_CLASS(KGuiWindow)},         {kTitle, RUNTIME_CLASS(KGuiStaticText)},
        {kDone, RUNTIME_CLASS(KGuiImageButton)},    {kCheck, RUNTIME_CLASS(KGuiImageButton)},
        {kPlay, RUNTIME_CLASS(KGuiTextButton)},     {kList, RUNTIME_CLASS(KGuiListBox)},
        {kName, RUNTIME_CLASS(KGuiEdit)},           {kLevel, RUNTIME_CLASS(KGuiComboBox)},
        {kVolume, RUNTIME_CLASS(KGuiSliderCtrl)},   {kSpeed, RUNTIME_CLASS(KGuiSliderCtrl)},
        {kPlayers, RUNTIME_CLASS(KGuiListCtrl)},
    };
    for (const auto& c : controls) {
        KGuiWindow* w = GetDlgItem(gallery, c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_TRUE(w->IsKindOf(c.kind)) << c.id;
        EXPECT_TRUE(w->IsVisible()) << c.id;
    }
    EXPECT_EQ(GetDlgItem(gallery, kPanel), nullptr);  // a frame makes no window

    Render();
    EXPECT_GT(Count({150, 110, 170, 130}, 24, 32, 72), 300);       // the background between the controls
    EXPECT_LT(Count({8, 8, 23, 20}, 24, 32, 72), 15 * 12 - 40) << "the star";
    EXPECT_GT(Count({30, 8, 200, 30}, 96, 232, 96), 30) << "the title in green";
    EXPECT_GT(Count({252, 214, 308, 230}, 60, 110, 200), 500) << "the done button's face";
    EXPECT_GT(Count({10, 36, 110, 56}, 40, 120, 70), 500) << "the text button's face";
    EXPECT_GT(Count({10, 36, 110, 56}, 244, 236, 208), 10) << "its label";
    EXPECT_GT(Count({10, 64, 110, 124}, 244, 236, 208), 60) << "the list's items";
    EXPECT_GT(Count({130, 150, 240, 166}, 240, 200, 60), 40) << "the volume's thumb";
    EXPECT_GT(Count({290, 36, 306, 166}, 240, 200, 60), 40) << "the speed's thumb";
    EXPECT_GT(Count({10, 180, 230, 232}, 255, 255, 255), 200) << "the players' border";
    EXPECT_EQ(Count({130, 36, 240, 54}, 244, 236, 208), 0) << "the name is empty";

    // Buttons: the done button, then the check box, which stays pressed.
    Click(280, 222);
    Click(280, 194);
    EXPECT_EQ(gallery->commands, (Notes{{kDone, BN_CLICKED}, {kCheck, BN_CLICKED}}));
    EXPECT_EQ(static_cast<KGuiButton*>(GetDlgItem(gallery, kCheck))->GetCheck(), 1);
    Click(60, 46);
    EXPECT_EQ(gallery->commands.back(), (Note{kPlay, BN_CLICKED}));

    // The list: a press on the second item chooses it.
    auto* list = static_cast<KGuiListBox*>(GetDlgItem(gallery, kList));
    const i32 itemHeight = std::max(1, list->m_itemHeight);
    gallery->commands.clear();
    Click(20, 64 + itemHeight + itemHeight / 2);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_NE(std::find(gallery->commands.begin(), gallery->commands.end(), Note{kList, LBN_SELCHANGE}), gallery->commands.end());

    // The name: a click gives it the focus, and the keys type into it.
    gallery->commands.clear();
    Click(140, 44);
    Type('H', 'H');
    Type('I', 'i');
    auto* name = static_cast<KGuiEdit*>(GetDlgItem(gallery, kName));
    EXPECT_EQ(name->Text(), "Hi");
    EXPECT_EQ(gallery->commands, (Notes{{kList, LBN_KILLFOCUS}, {kName, EN_SETFOCUS}, {kName, EN_CHANGE}, {kName, EN_CHANGE}}));
    Render();
    EXPECT_GT(Count({130, 36, 240, 54}, 244, 236, 208), 10) << "the name shows what was typed";

    // Enter on the focused done button clicks it.
    desktop_->SetFocus(GetDlgItem(gallery, kDone));
    gallery->commands.clear();
    Type(VK_RETURN);
    EXPECT_EQ(gallery->commands, (Notes{{kDone, BN_CLICKED}}));

    // The level: a click opens the list, a click on its last item takes it.
    auto* level = static_cast<KGuiComboBox*>(GetDlgItem(gallery, kLevel));
    Click(150, 72);
    ASSERT_EQ(level->GetDroppedState(), 1);
    RECT dropped;
    level->GetListBox()->GetScreenRect(&dropped);
    gallery->commands.clear();
    Click(dropped.left + 4 - kLeft, dropped.top + 2 * std::max(1, level->GetListBox()->m_itemHeight) + 2 - kTop);
    EXPECT_EQ(level->GetCurSel(), 2);
    EXPECT_EQ(level->GetDroppedState(), 0);
    std::string chosen;
    EXPECT_TRUE(level->GetLBText(2, chosen));
    EXPECT_EQ(chosen, "Hard");
    EXPECT_NE(std::find(gallery->commands.begin(), gallery->commands.end(), Note{kLevel, CBN_SELCHANGE}), gallery->commands.end());
    Render();
    EXPECT_GT(Count({130, 64, 240, 82}, 244, 236, 208), 10) << "the level shows its choice";

    // The sliders: a press beside the thumb pages toward it and tells the owner.
    auto* volume = static_cast<KGuiSliderCtrl*>(GetDlgItem(gallery, kVolume));
    const i32 before = volume->GetPos();
    Click(132, 158);
    EXPECT_LT(volume->GetPos(), before);
    auto* speed = static_cast<KGuiSliderCtrl*>(GetDlgItem(gallery, kSpeed));
    Click(298, 164);
    EXPECT_GT(speed->GetPos(), 3);
    ASSERT_GE(gallery->scrolls.size(), 2u);
    EXPECT_EQ(gallery->scrolls.front().first, kVolume);
    EXPECT_EQ(gallery->scrolls.back().first, kSpeed);
}

}  // namespace
