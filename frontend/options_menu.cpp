/*
 * Runs the options menu, whose item presses are delayed until the window's own animation has
 * ended. OnCommand marks the chosen item in m_pending and hides the items; Animate posts the
 * matching message once nothing is playing, and WindowProc opens the screen. Done skips the wait
 * and is posted at once.
 */
#include "frontend/options_menu.h"

#include "engine/sound_channels.h"
#include "framework/gui_desktop.h"
#include "frontend/gui_manager.h"
#include "frontend/gui_resources.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gameplay/multiplayer_services.h"
#include "platform/input.h"

IMPLEMENT_DYNCREATE(COptionsMenu, AnimWindow)

namespace {

struct Item {
    i32 x, y;
    const char* label;
};

// Indexed by item id, so the rows must stay in the order of the ids that OnCreate counts through.
const Item kItems[COptionsMenu::kItemCount] = {
    {190, 181, "DIFFICULTY"},
    {240, 223, "SOUND"},
    {210, 271, "GAMEPAD/ \nJOYSTICK"},
    {210, 326, "KEYBOARD"},
};
// The order in which waiting presses are posted if more than one is marked; it differs from the
// order on the screen.
constexpr i32 kPendingOrder[COptionsMenu::kItemCount] = {
    COptionsMenu::kSound, COptionsMenu::kDifficulty, COptionsMenu::kGamePad, COptionsMenu::kKeyBoard};

// Decides once, in OnCreate, whether an item gets a button. A gamepad connected while the menu is
// open therefore does not add its item.
bool offered(i32 item)
{
    switch (item) {
    case COptionsMenu::kDifficulty: {
        // The difficulty is chosen before a game, and a network game has
        // its own.
        MultiplayerSession* session = GetMPlay();
        return !(GuiManager && GuiManager->m_inGameMenuMode) && !(session && session->m_inSession);
    }
    case COptionsMenu::kGamePad: return joyIsPresent(0);
    default: return true;
    }
}

}  // namespace

COptionsMenu::COptionsMenu() { UnloadWithScreen({"optionsscr.res", "optionsscr.a", "donebutton.res", "donebutton.a"}); }

int COptionsMenu::OnCreate(KGuiCreateParams* params)
{
    AnimWindow::OnCreate(params);
    // An item that is not offered keeps a null entry in m_items, which is why OnCommand tests each
    // pointer.
    for (i32 item = 0; item < kItemCount; ++item)
        if (offered(item))
            m_items[item] = CreateTextButton(this, item, kItems[item].x, kItems[item].y, kItems[item].label);
    m_doneButton = CreateDonePair(this, "guisound\\button", &m_donePlate);
    m_staticSample = FindGuiSound("guisound\\static");
    return 0;
}

LRESULT COptionsMenu::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Any command stops the sound playing on m_channel; setting it to -1 keeps a later command
    // from stopping a channel that may have been reused.
    if (m_channel >= 0) {
        StopChannel(m_channel);
        m_channel = -1;
    }
    const i32 id = static_cast<i32>(LoWord(wParam));
    if (id >= 0 && id < kItemCount) {
        // Nothing opens yet: the mark is kept for Animate. Hiding the items and the done button
        // takes them off the screen during the wait.
        m_pending[id] = 1;
        if (theKGuiDesktop) {
            for (MirthwickTextBtn* item : m_items)
                if (item)
                    theKGuiDesktop->ShowWindow(item, 0);
            if (m_doneButton)
                theKGuiDesktop->ShowWindow(m_doneButton, 0);
        }
    } else if (id == kDoneItemId && theKGuiDesktop) {
        // The done id travels in lParam like an item id, so WindowProc needs only one switch for
        // both.
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, kDoneItemId);
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

void COptionsMenu::Animate()
{
    for (i32 item : kPendingOrder) {
        // While the animation plays, the marks stay set and are looked at again on the next frame.
        if (!m_pending[item] || IsPlaying())
            continue;
        if (theKGuiDesktop)
            theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, item);
        // Cleared right after posting, so that one press opens its screen once.
        m_pending[item] = 0;
    }
    AnimWindow::Animate();
}

LRESULT COptionsMenu::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kMsgScreenItem)
        return AnimWindow::WindowProc(msg, wParam, lParam);
    // Without a GUI manager the message is still reported as handled, but no screen opens.
    if (CGuiManager* manager = GuiManager) {
        switch (static_cast<i32>(lParam)) {
        case kDifficulty: manager->ShowDiffScr(); break;
        case kSound: manager->ShowSoundScr(); break;
        case kGamePad: manager->ShowGamePadScr(); break;
        case kKeyBoard: manager->ShowKeyBoardScr(); break;
        // Back to the main menu, or to the game menu during play.
        case kDoneItemId: manager->ShowMainMenu(); break;
        default: break;
        }
    }
    return 1;
}
