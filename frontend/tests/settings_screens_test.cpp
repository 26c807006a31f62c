// The options menu's screens: the difficulty, the sound levels, the keys and
// the gamepad controls are set from their screens, kept in "Mirthwick.cfg"
// and used by play; each screen's done item goes back to the options menu.
#include "frontend/diff_scr.h"
#include "frontend/key_board_scr.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/sound_scr.h"
#include "frontend/tests/screen_fixture.h"
#include "framework/gui_static_text.h"
#include "gameplay/input_bindings.h"
#include "platform/input.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>

using frontend_testing::ScopedScreenClass;
using frontend_testing::ConfigScreenTest;

namespace {

// What the options menu's launcher opens in these tests.
class StandInOptionsMenu : public CMirthwickDialog {
    DECLARE_DYNCREATE(StandInOptionsMenu)
};
IMPLEMENT_DYNCREATE(StandInOptionsMenu, CMirthwickDialog)

u32 u32At(const std::string& bytes, size_t offset)
{
    u32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<u8>(bytes[offset + i]);
    return value;
}

// Where an entry (0..15) of a binding set lies in the configuration file.
size_t bindingOffset(int set, int entry) { return 52 + (set * 16 + entry) * 4; }
constexpr size_t kDifficultyOffset = 446;

class SettingsScreenTest : public ConfigScreenTest {
protected:
    ScopedScreenClass options{ScreenKind::OptionsMenu, RUNTIME_CLASS(StandInOptionsMenu)};

    std::string SavedConfig() const { return testing_support::readFile(ConfigFile()); }

    KGuiWindow* Item(i32 id) const { return GetDlgItem(Current(), id); }
    bool OptionsMenuShown() const { return Current<StandInOptionsMenu>() != nullptr; }
};

class KeyScreenTest : public SettingsScreenTest {
protected:
    KeyScreenTest() : savedKeys_(sizeof winKeyDown)
    {
        std::memcpy(savedKeys_.data(), winKeyDown, sizeof winKeyDown);
        std::memset(winKeyDown, 0, sizeof winKeyDown);
    }
    ~KeyScreenTest() override { std::memcpy(winKeyDown, savedKeys_.data(), sizeof winKeyDown); }

    CKeyBoardScr* OpenKeys()
    {
        gui->ShowKeyBoardScr();
        return Current<CKeyBoardScr>();
    }
    // A row's capture, then the key.
    void Bind(int row, u32 key)
    {
        Press(Item(row));
        Key(key);
    }
    std::string NameShown(int row) const
    {
        auto* text = dynamic_cast<KGuiStaticText*>(Item(8 + row));
        std::string line;
        if (text)
            text->TextBlock().GetLine(0, line);
        return line;
    }

private:
    std::vector<u8> savedKeys_;
};

enum RowId { kRun, kJump, kThrow, kOperate, kLeft, kRight, kDuck };

}  // namespace

TEST_F(SettingsScreenTest, TheDifficultyChosenIsDisabledSavedAtOnceAndTheDoneItemGoesBackToTheOptions)
{
    Difficulty = DIFFICULTY_MEDIUM;
    gui->ShowDiffScr();
    auto* screen = Current<CDiffScr>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->m_choices[0]->IsDisabled());
    EXPECT_TRUE(screen->m_choices[1]->IsDisabled());
    EXPECT_EQ(desktop->GetFocus(), screen->m_done);

    Press(screen->m_choices[2]);
    EXPECT_EQ(Difficulty, DIFFICULTY_HARD);
    EXPECT_TRUE(screen->m_choices[2]->IsDisabled());
    EXPECT_FALSE(screen->m_choices[1]->IsDisabled());
    EXPECT_EQ(desktop->GetFocus(), screen->m_done);
    std::string file = SavedConfig();
    ASSERT_EQ(file.size(), CONFIG_FILE_SIZE);
    EXPECT_EQ(u32At(file, kDifficultyOffset), 2u);

    Press(screen->m_choices[0]);
    EXPECT_EQ(u32At(SavedConfig(), kDifficultyOffset), 0u);

    Press(screen->m_done);
    EXPECT_TRUE(OptionsMenuShown());
}

// Two clicks that one busy frame holds, as a slow machine hands them over:
// the first button keeps the mouse until its press has played, and the
// second click waits for it instead of going to the first button.
TEST_F(SettingsScreenTest, ASecondClickInTheSameFrameAsTheFirstIsNotLost)
{
    Difficulty = DIFFICULTY_MEDIUM;
    gui->ShowDiffScr();
    auto* screen = Current<CDiffScr>();
    ASSERT_NE(screen, nullptr);
    winClearMouseEvents();
    // Without the game's art the choices have no size: each is given one.
    desktop->MoveWindow(screen->m_choices[0], 100, 100, 80, 20);
    desktop->MoveWindow(screen->m_choices[2], 100, 200, 80, 20);
    for (KGuiWindow* choice : {screen->m_choices[0], screen->m_choices[2]}) {
        RECT r;
        choice->GetScreenRect(&r);
        ASSERT_EQ(desktop->WindowFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), choice);
        const u32 at = static_cast<u32>((r.top + r.bottom) / 2) << 16 | static_cast<u32>((r.left + r.right) / 2);
        winPostMouseEvent(0, at);
        winPostMouseEvent(MK_LBUTTON, at);
        winPostMouseEvent(0, at);
    }
    for (int frame = 0; frame < 10; ++frame) {
        s_now += 10;
        gui->ProcessInput(0);
    }
    EXPECT_EQ(Difficulty, DIFFICULTY_HARD) << "the second click was lost";
    EXPECT_TRUE(screen->m_choices[2]->IsDisabled());
    EXPECT_EQ(u32At(SavedConfig(), kDifficultyOffset), 2u);
}

// A network game's difficulty is none of the three.
TEST_F(SettingsScreenTest, TheDifficultyScreenOpensWithTheCurrentChoiceDisabled)
{
    for (i32 difficulty : {DIFFICULTY_EASY, DIFFICULTY_MEDIUM, DIFFICULTY_HARD, DIFFICULTY_NETWORK}) {
        Difficulty = difficulty;
        gui->ShowDiffScr();
        auto* screen = Current<CDiffScr>();
        ASSERT_NE(screen, nullptr);
        for (i32 id = 0; id < 3; ++id)
            EXPECT_EQ(screen->m_choices[id]->IsDisabled(), id == difficulty) << difficulty << " " << id;
    }
}

TEST(SoundLevels, VolumesAndLevelsConvertBothWays)
{
    struct Case {
        i32 volume, level;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{14, 1}, Case{15, 2}, Case{64, 5}, Case{71, 5}, Case{127, 9}, Case{128, 9}})
        EXPECT_EQ(CSoundScr::LevelOfVolume(c.volume), c.level) << c.volume;
    for (Case c : {Case{0, 0}, Case{71, 5}, Case{113, 8}, Case{128, 9}})
        EXPECT_EQ(CSoundScr::VolumeOfLevel(c.level), c.volume) << c.level;
}

TEST_F(SettingsScreenTest, TheSoundScreenChangesAVolumeOnlyWhenItsLevelChanges)
{
    sndMusicVolume = 64;
    sndEffectsVolume = 128;
    gui->ShowSoundScr();
    auto* screen = Current<CSoundScr>();
    ASSERT_NE(screen, nullptr);
    // Opening the screen shows the levels and writes nothing.
    EXPECT_EQ(screen->m_musicLevel, 5);
    EXPECT_EQ(screen->m_effectsLevel, 9);
    EXPECT_EQ(sndMusicVolume, 64);
    EXPECT_EQ(sndEffectsVolume, 128);
    EXPECT_FALSE(screen->m_arrows[CSoundScr::kMusicDown]->IsDisabled());
    EXPECT_FALSE(screen->m_arrows[CSoundScr::kMusicUp]->IsDisabled());
    EXPECT_TRUE(screen->m_arrows[CSoundScr::kEffectsUp]->IsDisabled());
    EXPECT_FALSE(screen->m_arrows[CSoundScr::kEffectsDown]->IsDisabled());

    Press(screen->m_arrows[CSoundScr::kEffectsDown]);
    EXPECT_EQ(screen->m_effectsLevel, 8);
    EXPECT_EQ(sndEffectsVolume, 113);
    EXPECT_EQ(sndMusicVolume, 64);
    EXPECT_FALSE(screen->m_arrows[CSoundScr::kEffectsUp]->IsDisabled());

    // Down to 0, where the down arrow goes and the focus moves to the up
    // arrow.
    for (int i = 0; i < 8 && !screen->m_arrows[CSoundScr::kEffectsDown]->IsDisabled(); ++i)
        Press(screen->m_arrows[CSoundScr::kEffectsDown]);
    EXPECT_EQ(screen->m_effectsLevel, 0);
    EXPECT_EQ(sndEffectsVolume, 0);
    EXPECT_TRUE(screen->m_arrows[CSoundScr::kEffectsDown]->IsDisabled());
    EXPECT_EQ(desktop->GetFocus(), screen->m_arrows[CSoundScr::kEffectsUp]);

    // The music's arrows change the music volume the same way, up to 9.
    Press(screen->m_arrows[CSoundScr::kMusicUp]);
    EXPECT_EQ(screen->m_musicLevel, 6);
    EXPECT_EQ(sndMusicVolume, 85);
    for (int i = 0; i < 5 && !screen->m_arrows[CSoundScr::kMusicUp]->IsDisabled(); ++i)
        Press(screen->m_arrows[CSoundScr::kMusicUp]);
    EXPECT_EQ(screen->m_musicLevel, 9);
    EXPECT_EQ(sndMusicVolume, 128);
    EXPECT_TRUE(screen->m_arrows[CSoundScr::kMusicUp]->IsDisabled());
    EXPECT_EQ(sndEffectsVolume, 0);

    desktop->SendMessage(screen, WM_COMMAND, kDoneItemId, 0);
    Frame();
    EXPECT_TRUE(OptionsMenuShown());
}

TEST_F(KeyScreenTest, AKeyIsBoundAsTheKeyCodeItArrivesWithAndShowsItsName)
{
    ControlTable[0] = {0, 1, 0};
    CurrentPlayer = 1;
    CKeyBoardScr* screen = OpenKeys();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(NameShown(kRun), "SHIFT");
    EXPECT_EQ(NameShown(kOperate), "ARROW UP");

    struct Case {
        RowId row;
        u32 key;
        int entry;
        const char* name;
    };
    // The key pad's 1 is 0x61 and F1 0x70: neither is a letter, whatever the
    // case of the letters their codes resemble.
    for (Case c : {Case{kThrow, 0x61, 8, ""}, Case{kJump, 'A', 12, "A"}, Case{kDuck, 0x70, 2, ""},
                   Case{kLeft, 0x31, 4, "1"}, Case{kRight, 0x128, 6, "ARROW DOWN"}, Case{kRun, 0x0D, 14, "ENTER"}}) {
        Bind(c.row, c.key);
        EXPECT_EQ(ControlBindings[0][c.entry / 2][c.entry % 2], c.key) << c.key;
        EXPECT_EQ(NameShown(c.row), c.name) << c.key;
        EXPECT_EQ(screen->m_captureRow, -1);
        EXPECT_EQ(desktop->GetFocus(), Item(c.row));
    }

    // The GUI manager steps the focus with the cursor keys, but no sibling
    // of the screen takes it: the key reaches the capture and is bound.
    Press(Item(kDuck));
    gui->m_vertical = 1;
    gui->ProcessInput(0x126);
    EXPECT_EQ(ControlBindings[0][1][0], 0x126u);
    EXPECT_EQ(NameShown(kDuck), "ARROW UP");
    // Up was the operate row's key; that row now has the duck row's old key.
    EXPECT_EQ(ControlBindings[0][0][0], 0x70u);
}

TEST_F(KeyScreenTest, AKeyThatAnotherActionHeldTakesTheRowsOldKeyAndEscOrLeavingEndsACaptureWithoutBinding)
{
    CurrentPlayer = 1;
    CKeyBoardScr* screen = OpenKeys();
    ASSERT_NE(screen, nullptr);
    // Jump holds Right Control and throw holds Space; jump takes Space.
    Bind(kJump, 0x20);
    EXPECT_EQ(ControlBindings[0][6][0], 0x20u);
    EXPECT_EQ(ControlBindings[0][4][0], 0x111u);
    EXPECT_EQ(NameShown(kThrow), "RIGHT CONTROL");
    // A code in an entry no row shows (13, jump's second key, Left
    // Control) is exchanged just the same.
    Bind(kDuck, 0x11);
    EXPECT_EQ(ControlBindings[0][1][0], 0x11u);
    EXPECT_EQ(ControlBindings[0][6][1], 0x128u);

    Press(Item(kRun));
    EXPECT_EQ(screen->m_captureRow, kRun);
    EXPECT_EQ(NameShown(kRun), "");
    // Esc during a capture is no way out of the screen.
    EXPECT_FALSE(screen->OnCancel());
    Key(27);
    EXPECT_EQ(screen->m_captureRow, -1);
    EXPECT_EQ(ControlBindings[0][7][0], 0x10u);
    EXPECT_EQ(NameShown(kRun), "SHIFT");

    Press(Item(kRun));
    desktop->SetFocus(screen->m_done);  // the mouse entered a button
    EXPECT_EQ(screen->m_captureRow, -1);
    Key('Q');
    EXPECT_EQ(ControlBindings[0][7][0], 0x10u);
    EXPECT_TRUE(screen->OnCancel());
    Frame();
    EXPECT_TRUE(OptionsMenuShown());
}

TEST_F(KeyScreenTest, PlayerTwosKeysAreTheirOwnAndTheScreenOpensOnTheCurrentPlayer)
{
    CurrentPlayer = 2;
    CKeyBoardScr* screen = OpenKeys();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_player, 1);
    EXPECT_TRUE(screen->m_player2->IsDisabled());
    EXPECT_TRUE(screen->m_player2->GetCheck());
    EXPECT_FALSE(screen->m_player1->GetCheck());
    Bind(kJump, 'K');
    EXPECT_EQ(ControlBindings[1][6][0], u32{'K'});
    EXPECT_EQ(ControlBindings[0][6][0], 0x111u);

    Press(screen->m_player1);
    EXPECT_EQ(screen->m_player, 0);
    EXPECT_TRUE(screen->m_player1->IsDisabled());
    EXPECT_FALSE(screen->m_player2->IsDisabled());
    EXPECT_EQ(NameShown(kJump), "RIGHT CONTROL");
    EXPECT_EQ(desktop->GetFocus(), Item(kRun));
}

// The new key is in the file once the screen has gone, and the next game
// reads it: the key held gives the action, the old key no longer does.
TEST_F(KeyScreenTest, AChangedKeyIsSavedWithTheScreenAndWorksInPlay)
{
    CurrentPlayer = 1;
    ControlTable[0] = {0, 1, 0};
    CKeyBoardScr* screen = OpenKeys();
    ASSERT_NE(screen, nullptr);
    Bind(kJump, 'J');
    Press(screen->m_done);
    ASSERT_TRUE(OptionsMenuShown());
    std::string file = SavedConfig();
    ASSERT_EQ(file.size(), CONFIG_FILE_SIZE);
    EXPECT_EQ(u32At(file, bindingOffset(0, 12)), u32{'J'});

    SetDefaultConfig();
    std::string problem;
    ASSERT_EQ(ApplyConfigBytes(file, file.size(), &problem), ConfigRead::Whole) << problem;
    ControlTable[0] = {0, 1, 0};
    PlayerInput input{};
    input.health = 12;
    winKeyDown['J'] = 1;
    ReadPlayerInput(input);
    EXPECT_TRUE(input.bits[1] & kInputJump);
    winKeyDown['J'] = 0;
    winKeyDown[0x111] = 1;
    ReadPlayerInput(input);
    EXPECT_FALSE(input.bits[1] & kInputJump);
}

TEST(GamePadReading, AButtonBeatsADirectionAndYBeatsX)
{
    struct Case {
        i32 x, y;
        u32 buttons, code;
    };
    for (Case c : {Case{0, 0, 0, 0}, Case{-22000, 0, 0, 0}, Case{-22001, 0, 0, 0x401}, Case{22001, 0, 0, 0x402},
                   Case{0, -30000, 0, 0x403}, Case{30000, 30000, 0, 0x404}, Case{30000, 0, 0x4, 0x804},
                   Case{0, 0, 0x3, 0x803}, Case{0, 0, 0x100, 0}})
        EXPECT_EQ(CGamePadScr::CodeOfReading(c.x, c.y, c.buttons), c.code) << c.x << " " << c.y << " " << c.buttons;
}

TEST_F(KeyScreenTest, TheGamepadScreenTakesAButtonOnlyOnceTheOneThatStartedTheCaptureIsReleased)
{
    CurrentPlayer = 1;
    gui->ShowGamePadScr();
    auto* screen = Current<CGamePadScr>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(NameShown(kRun), "BUTTON A(1)");
    EXPECT_EQ(NameShown(kLeft), "LEFT");

    Press(Item(kJump));
    // Keys other than Esc mean nothing here.
    Key('A');
    EXPECT_EQ(screen->m_captureRow, kJump);
    screen->TakeReading(0, 0, 0x1);  // still held from the press
    EXPECT_EQ(screen->m_captureRow, kJump);
    screen->TakeReading(0, 0, 0);
    screen->TakeReading(0, 0, 0x8);
    EXPECT_EQ(screen->m_captureRow, -1);
    EXPECT_EQ(ControlBindings[2][6][0], 0x808u);
    EXPECT_EQ(NameShown(kJump), "BUTTON D(4)");
    EXPECT_EQ(screen->m_released, 0);

    // A direction that another row holds changes places with the row's.
    Press(Item(kDuck));
    screen->TakeReading(-30000, 0, 0);
    EXPECT_EQ(ControlBindings[2][1][0], 0x401u);
    EXPECT_EQ(ControlBindings[2][2][0], 0x404u);
    EXPECT_EQ(ControlBindings[0][1][0], 0x128u);  // the keys are untouched
}
