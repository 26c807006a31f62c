/*
 * Offers a local two-player game or the web lobby, and acts on the choice only after a lever has
 * swung to it. OnCommand notes the control in m_pendingItem and starts the lever through
 * SwingLever; Animate posts kMsgScreenItem once the lever is still, and WindowProc then starts
 * play or opens the page. Done does not wait for this: it posts kMsgScreenItem2 at once, which
 * leads back to the main menu. If the page cannot be opened, ShowChoices makes the screen usable
 * again.
 */
#include "frontend/local_net_scr.h"

#include "framework/gui_desktop.h"
#include "frontend/anim_window.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "gameplay/multiplayer_services.h"
#include "multiplayer/mplay.h"
#include "platform/log.h"
#include "platform/startup.h"

IMPLEMENT_DYNCREATE(CLocalNetScr, CMirthwickDialog)

namespace {

// Neither id may be 0, since m_pendingItem uses 0 for no choice.
enum : i32 { kTwoPlayers = 1, kInternet = 2 };
constexpr i32 kLeverId = 99;
constexpr i32 kLeverEnd = 12;  // the lever's frame at the internet end
constexpr u32 kLeverFrameDelay = 100;
constexpr const char* kRollover = "guisound\\rollover";
constexpr const char* kPressed = "guisound\\loadgame";

}  // namespace

std::string WebLobbyAddress()
{
    const char* host = regReadString("Network", "Web Lobby Host");
    std::string address = host && *host ? host : kDefaultWebLobbyHost;
    // kWebLobbyPath begins with a slash, so those at the end of the host are taken off; a host
    // ending in two loses both.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address + kWebLobbyPath;
}

CLocalNetScr::CLocalNetScr() { UnloadWithScreen({"localnet.res", "localnet.a", "donebutton.res", "donebutton.a"}); }

int CLocalNetScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_lever = CreateAnimWindow(this, kLeverId, 482, 88, "localnet:Alocalnet_lvr");
    if (m_lever)
        m_lever->SizeToContent();
    const ButtonLook twoPlayers[3] = {{"localnet:Ilocal_n", ""}, {"localnet:Ilocal", kRollover}, {"localnet:Ilocal_n", kPressed}};
    const ButtonLook internet[3] = {
        {"localnet:Iinternet_n", ""}, {"localnet:Iinternet", kRollover}, {"localnet:Iinternet_n", kPressed}};
    m_twoPlayers = CreatePictureButton(this, kTwoPlayers, 320, 144, twoPlayers);
    m_internet = CreatePictureButton(this, kInternet, 286, 258, internet);
    m_done = CreateDonePair(this, kPressed, &m_doneBackground);
    // Focus also gives the button its hover look and sound, through MirthwickBtn::OnSetFocus.
    if (m_twoPlayers && theKGuiDesktop)
        theKGuiDesktop->SetFocus(m_twoPlayers);
    return 0;
}

void CLocalNetScr::SwingLever(i32 id)
{
    if (theKGuiDesktop)
        for (KGuiWindow* control : {static_cast<KGuiWindow*>(m_twoPlayers), static_cast<KGuiWindow*>(m_internet),
                                    static_cast<KGuiWindow*>(m_done)})
            if (control)
                theKGuiDesktop->ShowWindow(control, 0);
    // The chosen button is hidden too. Its state is put back to normal here so that it does not
    // come back in its hover or pressed look when ShowChoices shows it again.
    if (MirthwickBtn* chosen = id == kTwoPlayers ? m_twoPlayers : m_internet) {
        chosen->m_state = KGUI_STATE_NORMAL;
        chosen->Invalidate();
    }
    // The swing starts where the lever was left. The first choice of the internet plays frames 0
    // to 12; two players chosen after that plays 12 to 0, and the internet chosen twice plays 12
    // to 12.
    const i32 from = m_leverPosition ? kLeverEnd : 0;
    const i32 to = id == kTwoPlayers ? 0 : kLeverEnd;
    if (m_lever) {
        if (theKGuiDesktop) {
            theKGuiDesktop->BringToTop(m_lever);
            theKGuiDesktop->ShowWindow(m_lever, 1);
        }
        m_lever->SetFrameDelay(kLeverFrameDelay);
        m_lever->Play(from, to);
    }
    m_leverPosition = id == kTwoPlayers ? 0 : 1;
}

LRESULT CLocalNetScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const i32 id = static_cast<i32>(LoWord(wParam));
    m_pendingItem = static_cast<u32>(id);
    if (GuiManager)
        GuiManager->m_lastMainMenuItem = id;
    if (id == kTwoPlayers || id == kInternet)
        SwingLever(id);
    else if (id == kDoneItemId && theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem2, 0, kDoneItemId);
    return CMirthwickDialog::OnCommand(wParam, lParam);
}

void CLocalNetScr::Animate()
{
    // A missing lever counts as stopped, so the choice still goes through. The post is repeated on
    // each call while an item is pending. Done is pending as well, but its id matches neither
    // choice in WindowProc, which swallows the message.
    if (m_pendingItem && !(m_lever && m_lever->IsPlaying()) && theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, static_cast<LPARAM>(m_pendingItem));
    CMirthwickDialog::Animate();
}

LRESULT CLocalNetScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgScreenItem) {
        if (lParam == kTwoPlayers) {
            // The choice reaches play through these globals: no save slot, player 1 current and
            // two players on this computer. Setting m_done then ends the front end.
            LoadSlot = 0;
            CurrentPlayer = 1;
            NumLocalPlayers = 2;
            if (GuiManager)
                GuiManager->m_done = 1;
        } else if (lParam == kInternet) {
            GetMPlay();
            const std::string address = WebLobbyAddress();
            if (!OpenUrl(address.c_str())) {
                // Without the page the game has nothing to hand over to: the
                // player is told why and stays on the screen.
                logPrintf("GUI: the web lobby %s could not be opened\n", address.c_str());
                winMessage("The web lobby's page %s could not be opened.\n\n%s", address.c_str(),
                           platformHooks.appInfo && platformHooks.appInfo->browserMessage ? platformHooks.appInfo->browserMessage : "");
                // This also clears m_pendingItem; otherwise Animate would post the same choice
                // again and the page would be tried over and over.
                ShowChoices();
                return 1;
            }
            if (GuiManager)
                GuiManager->m_done = 1;
            RequestQuit();
        }
        return 1;
    }
    if (msg == kMsgScreenItem2) {
        if (GuiManager)
            GuiManager->ShowMainMenu();
        return 1;
    }
    return CMirthwickDialog::WindowProc(msg, wParam, lParam);
}

void CLocalNetScr::ShowChoices()
{
    // Cleared before the desktop is tested, so that the choice is dropped even when there is
    // nothing to show. m_leverPosition stays as it is, because the lever really rests at the end
    // it swung to.
    m_pendingItem = 0;
    if (!theKGuiDesktop)
        return;
    for (KGuiWindow* control : {static_cast<KGuiWindow*>(m_twoPlayers), static_cast<KGuiWindow*>(m_internet),
                                static_cast<KGuiWindow*>(m_done)})
        if (control)
            theKGuiDesktop->ShowWindow(control, 1);
    // The internet is the choice that failed, so a second try is one key away.
    if (m_internet)
        theKGuiDesktop->SetFocus(m_internet);
}

// Keys that reach the screen itself do nothing; the empty handlers keep the base class from acting
// on them.
void CLocalNetScr::OnKeyDown(u32, u32, u32) {}

void CLocalNetScr::OnKeyUp(u32, u32, u32) {}
