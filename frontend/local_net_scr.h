// The network choice: a lever between two players taking turns on this
// computer and play over the internet. The first starts a game for two
// local players; the second opens the web lobby's page in the user's
// browser and ends the program (a network game itself starts when a lobby
// starts the program with "-lobby").
#pragma once

#include "frontend/mirthwick_dialog.h"

#include <string>

class AnimWindow;
class MirthwickBtn;

// The path of the web lobby's redirect page on the web-lobby host.
constexpr const char* kWebLobbyPath = "/asp/mirthredir.asp";
// The web-lobby host when the settings name none (section "Network", value
// "Web Lobby Host").
constexpr const char* kDefaultWebLobbyHost = "http://lobby.mirthwick.invalid";
// The redirect page's address: the host from the settings and the path.
std::string WebLobbyAddress();

class CLocalNetScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CLocalNetScr)
public:
    CLocalNetScr();

    int OnCreate(KGuiCreateParams* params) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Posts the chosen item once the lever has stopped.
    void Animate() override;
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;

    // The choices shown again and none pending, after a choice that failed.
    void ShowChoices();

    MirthwickBtn* m_done = nullptr;
    MirthwickBtn* m_twoPlayers = nullptr;
    MirthwickBtn* m_internet = nullptr;
    AnimWindow* m_lever = nullptr;
    KGuiWindow* m_doneBackground = nullptr;
    u32 m_leverPosition = 0;  // 0 at the two-player end, 1 at the internet end
    u32 m_pendingItem = 0;    // the control last chosen, 0 while none

private:
    void SwingLever(i32 id);
};
