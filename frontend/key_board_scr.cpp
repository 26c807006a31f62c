/*
 * Edits ControlBindings in place, one capture at a time. A row's button sets m_captureRow, the
 * next key-up or joystick reading goes to BindCaptured, and EndCapture clears the row, gives the
 * focus back and shows the names again. The gamepad screen reuses all of this and overrides
 * GetBindingSet and GetNameTable to choose the set edited and the names shown. m_captureRow is -1
 * when no capture runs, and m_player counts from 0.
 */
#include "frontend/key_board_scr.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_static_text.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "frontend/create_window.h"
#include "gameplay/config_file.h"
#include "gameplay/game_state.h"
#include "platform/input.h"

IMPLEMENT_DYNCREATE(CKeyBoardScr, COptionsSubScreen)
IMPLEMENT_DYNCREATE(CGamePadScr, CKeyBoardScr)

namespace {

constexpr u32 kEscape = 27;
// This table and the three below are indexed by the same row, so a change in the order of one must
// be made in all.
constexpr const char* kRowLabels[CKeyBoardScr::kRows] = {"RUN",       "JUMP",       "THROW/HIT", "TURN TO \tOPERATE",
                                                         "WALK LEFT", "WALK RIGHT", "DUCK"};
// Entry numbers within a binding set. The rows reach only seven of the sixteen entries, but
// FindBinding searches them all, so an exchange can also change an entry that no row shows.
constexpr int kRowEntries[CKeyBoardScr::kRows] = {14, 12, 8, 0, 4, 6, 2};
constexpr i32 kRowY[CKeyBoardScr::kRows] = {160, 197, 238, 278, 318, 360, 400};
constexpr i32 kNameY[CKeyBoardScr::kRows] = {159, 200, 240, 279, 318, 360, 396};
// Name ids run from 8 to 14, clear of the row buttons' ids 0 to 6, which OnCommand takes as the
// start of a capture.
constexpr i32 kRowX = 85, kNameX = 330, kFirstNameId = 8;
constexpr u32 kButtonBits = 0xFF;

KGuiDesktop* desk() { return theKGuiDesktop; }

void focus(KGuiWindow* window)
{
    if (window && desk())
        desk()->SetFocus(window);
}

MirthwickBtn* playerButton(KGuiWindow* screen, i32 id, i32 x, i32 y, const char* normal, const char* lit, const char* down)
{
    const ButtonLook looks[3] = {{normal, ""}, {lit, "guisound\\rollover"}, {down, ""}};
    MirthwickBtn* button = CreatePictureButton(screen, id, x, y, looks);
    if (button) {
        // SelectPlayer disables the chosen player's button, so the disabled state uses the pressed
        // picture to keep it looking chosen.
        button->SetState(KGUI_STATE_DISABLED, down, "");
        button->SetType(KGUI_TOGGLE_BUTTON);
        button->SizeToContent();
    }
    return button;
}

}  // namespace

CKeyBoardScr::CKeyBoardScr()
{
    UnloadWithScreen({"buttons.res", "buttons.a", "gamekey.res", "gamekey.a", "donebutton.res", "donebutton.a"});
}

// Saves however the screen is left, and for the gamepad screen as well; there is no way to drop
// the changes made.
CKeyBoardScr::~CKeyBoardScr() { SaveConfig(); }

// Gives -1 for a row out of range, including the -1 of no capture; Binding, SetBinding and
// BindCaptured all refuse that entry.
int CKeyBoardScr::BindingOfRow(int row) { return row >= 0 && row < kRows ? kRowEntries[row] : -1; }

int CKeyBoardScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_player1 = playerButton(this, kPlayer1Id, 394, 89, "gamekey:Ip1n", "gamekey:Ip1h", "gamekey:Ip1d");
    m_player2 = playerButton(this, kPlayer2Id, 444, 65, "gamekey:Ip2n", "gamekey:Ip2h", "gamekey:Ip2d");
    // The row number is also the button's id, which lets OnCommand use the id directly as the row
    // to capture.
    for (int row = 0; row < kRows; ++row)
        m_rows[row] = CreateTextButton(this, row, kRowX, kRowY[row], kRowLabels[row]);
    SetLabels();
    KGfxFont* normal = GuiManager ? GuiManager->GetFont15Up() : nullptr;
    KGfxFont* lit = GuiManager ? GuiManager->GetFont15Down() : nullptr;
    for (int row = 0; row < kRows; ++row) {
        auto* text = static_cast<KGuiStaticText*>(CreateWindowOfClass(
            RUNTIME_CLASS(KGuiStaticText), WS_EX_TRANSPARENT, WS_VISIBLE, {kNameX, kNameY[row], 0, 0}, this, kFirstNameId + row));
        m_names[row] = text;
        if (!text)
            continue;
        text->SetFonts(normal, lit);
        // Sized once for the longest name, 20 wide letters.
        text->SetText("WWWWWWWWWWWWWWWWWWWW");
        text->ClearText();
    }
    m_done = CreateDonePair(this, "guisound\\button");
    // CurrentPlayer counts from 1 here and m_player from 0. This comes last because it focuses the
    // first row and fills in the names, which must exist by then.
    SelectPlayer(CurrentPlayer == 2 ? 1 : 0);
    return 0;
}

void CKeyBoardScr::SelectPlayer(i32 player)
{
    m_player = player;
    MirthwickBtn* chosen = player == 1 ? m_player2 : m_player1;
    MirthwickBtn* other = player == 1 ? m_player1 : m_player2;
    // The two buttons work as a pair: the chosen one is checked and disabled, so a second click
    // cannot switch it off, and the other is enabled and unchecked.
    if (chosen) {
        chosen->SetCheck(1);
        if (desk())
            desk()->EnableWindow(chosen, false);
    }
    if (other) {
        if (desk())
            desk()->EnableWindow(other, true);
        other->SetCheck(0);
    }
    focus(m_rows[0]);
    ShowBindings();
}

void CKeyBoardScr::SetLabels()
{
    for (int row = 0; row < kRows; ++row)
        if (m_rows[row])
            m_rows[row]->SetText(kRowLabels[row]);
}

u32 CKeyBoardScr::Binding(int entry) const
{
    const int set = GetBindingSet();
    if (set < 0 || set >= BINDING_SETS || entry < 0 || entry >= kSetEntries)
        return 0;
    // The quotient picks the second index and the remainder the third. SetBinding splits the entry
    // the same way, so both reach the same cell.
    return ControlBindings[set][entry / BINDING_CODES][entry % BINDING_CODES];
}

void CKeyBoardScr::ShowBindings()
{
    for (int row = 0; row < kRows; ++row) {
        KGuiStaticText* text = m_names[row];
        if (!text)
            continue;
        text->ClearText();
        // A code without a name leaves the row blank, since the old text is already cleared.
        const std::string_view name = KeyName(Binding(BindingOfRow(row)));
        if (!name.empty())
            text->SetText(name);
        text->Invalidate();
    }
}

std::string_view CKeyBoardScr::KeyName(u32 code) const { return NameOfCode(GetNameTable(), code); }

int CKeyBoardScr::FindBinding(u32 code) const
{
    for (int entry = 0; entry < kSetEntries; ++entry)
        if (Binding(entry) == code)
            return entry;
    return -1;
}

void CKeyBoardScr::SetBinding(int entry, u32 code)
{
    const int set = GetBindingSet();
    if (set < 0 || set >= BINDING_SETS || entry < 0 || entry >= kSetEntries)
        return;
    ControlBindings[set][entry / BINDING_CODES][entry % BINDING_CODES] = code;
}

int CKeyBoardScr::GetBindingSet() const { return m_player; }

std::span<const NamedCode> CKeyBoardScr::GetNameTable() const { return KeyNames(); }

void CKeyBoardScr::BindCaptured(u32 code)
{
    const int entry = BindingOfRow(m_captureRow);
    if (entry < 0)
        return;
    const int holder = FindBinding(code);
    // The holder must get the row's old code before that is overwritten. If RUN (entry 14) has
    // 0x41 and JUMP (entry 12) has 0x42, capturing 0x42 for RUN gives entry 12 the 0x41 and then
    // entry 14 the 0x42. Pressing the key the row already has changes nothing.
    if (holder >= 0 && holder != entry)
        SetBinding(holder, Binding(entry));
    SetBinding(entry, code);
    EndCapture();
}

void CKeyBoardScr::EndCapture()
{
    const i32 row = m_captureRow;
    // Cleared before the focus moves, so that OnKillFocus does not find a capture still running.
    m_captureRow = -1;
    if (row >= 0 && row < kRows)
        focus(m_rows[row]);
    ShowBindings();
}

LRESULT CKeyBoardScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<i32>(LoWord(wParam));
    if (id >= 0 && id < kRows) {
        m_captureRow = id;
        if (KGuiStaticText* text = m_names[id]) {
            text->ClearText();
            text->Invalidate();
        }
        // The next keys come to the screen itself.
        focus(this);
    } else if (id == kPlayer1Id || id == kPlayer2Id) {
        SelectPlayer(id == kPlayer2Id ? 1 : 0);
    } else if (id == kDoneItemId) {
        PostDone();
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

void CKeyBoardScr::OnKillFocus(KGuiWindow* newFocus)
{
    // Losing the focus drops the capture and leaves the binding as it was; ShowBindings puts back
    // the name that OnCommand cleared. EndCapture is not used, as it would pull the focus back to
    // the row.
    if (m_captureRow >= 0) {
        m_captureRow = -1;
        ShowBindings();
    }
    COptionsSubScreen::OnKillFocus(newFocus);
}

void CKeyBoardScr::OnKeyUp(u32 key, u32, u32)
{
    if (m_captureRow < 0)
        return;
    // The key-up carries the key's own code (typed characters come apart),
    // so a letter, a digit or a key of the key pad is bound as the key it
    // is, whatever Shift or the case of the letter.
    if (key == kEscape)
        EndCapture();
    else if (key != 0)
        BindCaptured(key);
}

bool CKeyBoardScr::OnCancel()
{
    if (m_captureRow >= 0)
        return false;
    return COptionsSubScreen::OnCancel();
}

// Sets 0 and 1 hold the two players' keys, 2 and 3 their gamepad controls; player 2 (m_player 1)
// edits set 3.
int CGamePadScr::GetBindingSet() const { return m_player + 2; }

std::span<const NamedCode> CGamePadScr::GetNameTable() const { return PadButtonNames(); }

void CGamePadScr::OnKeyUp(u32 key, u32, u32)
{
    if (m_captureRow >= 0 && key == kEscape)
        EndCapture();
}

u32 CGamePadScr::CodeOfReading(i32 x, i32 y, u32 buttons)
{
    // Each later test overrides the earlier ones, so a stick pushed left and up gives JOY_UP. A
    // reading of exactly kJoystickEdge still counts as centred.
    u32 code = 0;
    if (x < -kJoystickEdge)
        code = JOY_LEFT;
    if (x > kJoystickEdge)
        code = JOY_RIGHT;
    if (y < -kJoystickEdge)
        code = JOY_UP;
    if (y > kJoystickEdge)
        code = JOY_DOWN;
    // Buttons held together give one combined code: bits 1 and 2 give JOY_BUTTONS + 3.
    if (buttons & kButtonBits)
        code = JOY_BUTTONS + (buttons & kButtonBits);
    return code;
}

void CGamePadScr::Animate()
{
    // Devices count from 1 and the joystick calls from 0, so device 1 reads joystick 0. A player
    // out of range gets 0, which reads nothing.
    const u32 device = m_player >= 0 && m_player < PLAYER_SLOTS ? ControlTable[m_player].device : 0;
    i32 reading[5] = {};
    // A keyboard player has no joystick, and a joystick that cannot be read
    // gives nothing this frame.
    if (m_captureRow >= 0 && device >= 1 && joyIsPresent(device - 1) && joyRead(device - 1, reading))
        TakeReading(reading[0], reading[1], static_cast<u32>(reading[2]));
    CKeyBoardScr::Animate();
}

void CGamePadScr::TakeReading(i32 x, i32 y, u32 buttons)
{
    if (m_captureRow < 0)
        return;
    // With the starting button still held (bits 1), readings are ignored; a reading with bits 0
    // sets the flag, and the next press of bits 1 binds JOY_BUTTONS + 1. A direction without a
    // button is taken at once.
    if (!(buttons & kButtonBits))
        m_released = 1;
    if (m_released)
        if (const u32 code = CodeOfReading(x, y, buttons))
            BindCaptured(code);
}

void CGamePadScr::EndCapture()
{
    // Makes the next capture wait for a release again.
    m_released = 0;
    CKeyBoardScr::EndCapture();
}
