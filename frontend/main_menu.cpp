/*
 * Shows the menu items and holds each choice back until its animations have played. SelectItem
 * notes the choice in m_pendingItem and starts the lever for the first three items or the
 * television for the others. Animate lets the television follow the lever, and posts
 * kMsgScreenItem when both are still; WindowProc hands that to Choose, which asks GuiManager for
 * the next screen. m_pendingItem is not reset once set, as the menu is expected to be replaced.
 */
#include "frontend/main_menu.h"

#include "engine/sound_channels.h"
#include "framework/gui_desktop.h"
#include "frontend/anim_window.h"
#include "frontend/gui_manager.h"
#include "frontend/gui_resources.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"

IMPLEMENT_DYNCREATE(CMainMenu, CMirthwickDialog)

namespace {

// The order counts: ids 0 to 2 index kLeverFrames, and SelectItem tests ranges of these values.
// Because 0 is a real item, m_pendingItem uses -1 for none.
enum : i32 { kNewGame = 0, kNetworkGame, kLoadGame, kOptions, kHighScores, kAbout, kHelp };
constexpr i32 kLeverId = 99, kTvId = 100;
constexpr i32 kLeverFrames[3] = {0, 7, 14};  // by lever position, and by item 0 to 2
constexpr i32 kTvLastFrame = 9;
constexpr u32 kTvFrameDelay = 100;

struct Item {
    i32 id, x, y;
    ButtonLook looks[3];
};

constexpr const char* kRollover = "guisound\\rollover";
// In a resource id the letter after the colon tells MirthwickBtn::SetState what to fetch:
// "opt:Iopthi" is a picture and "opt:Aopt" an animation. The rows must number kItemCount, since
// the compiler would fill missing ones with zeros without a word.
const Item kItems[CMainMenu::kItemCount] = {
    {kNewGame, 149, 253, {{"lever:Isingle_n", ""}, {"lever:Isingle", kRollover}, {"lever:Isingle", "guisound\\loadgame"}}},
    {kNetworkGame, 130, 309,
     {{"lever:Imultiplayer_n", ""}, {"lever:Imultiplayer", kRollover}, {"lever:Imultiplayer", "guisound\\loadgame"}}},
    {kLoadGame, 118, 372,
     {{"interface:Iloadgame", ""}, {"interface:Iloadgameglow", kRollover}, {"interface:Iloadgame", "guisound\\loadgame"}}},
    {kOptions, 251, 311, {{"opt:Ioptn", ""}, {"opt:Iopthi", kRollover}, {"opt:Aopt", "guisound\\options"}}},
    {kHighScores, 355, 291, {{"interface:Ihighscore", ""}, {"hscr:Ihscrn", kRollover}, {"hscr:Ahscr", "guisound\\options"}}},
    {kAbout, 456, 286, {{"interface:Iabout", ""}, {"interface:Iaboutglow", kRollover}, {"abt:Aabt", "guisound\\about"}}},
    {kHelp, 509, 195, {{"interface:Ihelp", ""}, {"interface:Ihelpglow", kRollover}, {"help:Ahelp", "guisound\\button"}}},
    {kDoneItemId, 517, 8, {{"exit:Iexitn", ""}, {"exit:Iexit", kRollover}, {"exit:Iexit", "guisound\\exit"}}},
};

// A window that was never created counts as still, so a choice is not held up by it.
bool playing(const AnimWindow* window) { return window && window->IsPlaying(); }

}  // namespace

CMainMenu::CMainMenu()
{
    UnloadWithScreen({"interface.res", "tv.res", "lever.res", "opt.res", "hscr.res", "abt.res", "help.res", "exit.res",
                      "localnet.res", "guisound.res", "interface.a", "tv.a", "lever.a", "opt.a", "hscr.a", "abt.a",
                      "help.a", "exit.a", "localnet.a"});
}

int CMainMenu::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_lever = CreateAnimWindow(this, kLeverId, 19, 204, "lever:Alever");
    if (m_lever)
        m_lever->SizeToContent();
    // The television has no size until it plays, so it shows nothing.
    m_tv = CreateAnimWindow(this, kTvId, 0, 0, "tv:Atv");
    m_tvSample = FindGuiSound("guisound\\tv");
    BuildItems();
    // The items must exist by now for the search by id to find one. A player coming back from
    // another screen thus finds the focus on the item that led there; when no control has the id,
    // no focus is set here.
    if (GuiManager && theKGuiDesktop)
        if (KGuiWindow* last = GetDlgItem(this, GuiManager->m_lastMainMenuItem))
            theKGuiDesktop->SetFocus(last);
    if (GuiManager)
        GuiManager->SetWaitCursor(false);
    return 0;
}

void CMainMenu::BuildItems()
{
    for (int i = 0; i < kItemCount; ++i)
        m_items[i] = CreatePictureButton(this, kItems[i].id, kItems[i].x, kItems[i].y, kItems[i].looks);
}

void CMainMenu::HideOtherItems(i32 id)
{
    if (!theKGuiDesktop)
        return;
    // The chosen item stays in view so that its pressed look can be seen.
    for (MirthwickBtn* item : m_items)
        if (item && item->m_id != id)
            theKGuiDesktop->ShowWindow(item, 0);
}

void CMainMenu::SelectItem(i32 id)
{
    // An id that belongs to no item is noted as well, but it starts no animation and Choose
    // ignores it.
    m_pendingItem = id;
    if (GuiManager)
        GuiManager->m_lastMainMenuItem = id;
    if (id >= kNewGame && id <= kLoadGame) {
        for (MirthwickBtn* item : m_items) {
            if (!item)
                continue;
            if (theKGuiDesktop)
                theKGuiDesktop->ShowWindow(item, 0);
            // Every item is hidden while the lever swings, the chosen one included; that one also
            // goes back to its normal look.
            if (item->m_id == id) {
                item->m_state = KGUI_STATE_NORMAL;
                item->Invalidate();
            }
        }
        if (m_lever) {
            if (theKGuiDesktop) {
                theKGuiDesktop->BringToTop(m_lever);
                theKGuiDesktop->ShowWindow(m_lever, 1);
            }
            // Play needs the old position, so m_leverPosition is updated only afterwards. From
            // position 0 to item 2 the lever plays frames 0 to 14; from position 2 to item 1 it
            // runs back from 14 to 7.
            m_lever->Play(kLeverFrames[m_leverPosition], kLeverFrames[id]);
        }
        m_leverPosition = id;
        // Only a request: Animate starts the television when the lever has stopped.
        m_startTv = 1;
    } else if ((id >= kOptions && id <= kHelp) || id == kDoneItemId) {
        HideOtherItems(id);
        if (m_tv) {
            m_tv->SetFrameDelay(kTvFrameDelay);
            m_tv->Play(0, kTvLastFrame);
            // The television was created with no size, so this is what brings it into view.
            m_tv->SizeToContent();
        }
    }
}

void CMainMenu::Animate()
{
    // This must come before the test of m_pendingItem below. In the frame in which the lever stops
    // the television is still idle, and the choice would otherwise be posted before it had played.
    if (m_startTv && !playing(m_lever)) {
        if (m_tv) {
            m_tv->SetFrameDelay(kTvFrameDelay);
            if (theKGuiDesktop)
                theKGuiDesktop->ShowWindow(m_tv, 1);
            m_tv->Play(0, kTvLastFrame);
            m_tv->SizeToContent();
        }
        if (m_tvChannel >= 0) {
            StopChannel(m_tvChannel);
            m_tvChannel = -1;
        }
        m_tvChannel = PlayGuiSound(m_tvSample);
        m_startTv = 0;
    }
    // Asked again every frame until the menu is replaced.
    if (m_pendingItem != -1 && !playing(m_tv) && !playing(m_lever) && theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, m_pendingItem);
    CMirthwickDialog::Animate();
}

LRESULT CMainMenu::OnCommand(WPARAM wParam, LPARAM lParam)
{
    SelectItem(static_cast<i32>(LoWord(wParam)));
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

void CMainMenu::OnKeyDown(u32, u32, u32) {}

void CMainMenu::OnKeyUp(u32, u32, u32) {}

bool CMainMenu::OnCancel()
{
    // A repeated Esc is reported as handled but goes no further, so it cannot begin the exit
    // choice again. The flag lasts as long as the menu.
    if (m_cancelled)
        return true;
    m_cancelled = 1;
    return CMirthwickDialog::OnCancel();
}

LRESULT CMainMenu::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kMsgScreenItem)
        return CMirthwickDialog::WindowProc(msg, wParam, lParam);
    Choose(static_cast<i32>(lParam));
    return 1;
}

void CMainMenu::Choose(i32 id)
{
    CGuiManager* manager = GuiManager;
    if (!manager)
        return;
    // These calls may replace the menu, so neither this method nor WindowProc touches a member
    // after them.
    switch (id) {
    case kNewGame: manager->StartNewGame(); break;
    case kNetworkGame: manager->ShowLocalNetScr(); break;
    case kLoadGame: manager->ShowLoadGameScr(false); break;
    case kOptions: manager->ShowOptionsMenu(); break;
    case kHighScores: manager->ShowHighScores(false); break;
    case kAbout: manager->ShowAboutScr(); break;
    case kHelp: manager->ShowHelpScr(); break;
    case kDoneItemId: manager->ShowExitScr(); break;
    default: break;
    }
}
