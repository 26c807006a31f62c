// Messages to the current screen: from the game, and the network session's
// news.
#include "frontend/gui_manager.h"

#include "framework/gui_desktop.h"
#include "frontend/screen_ids.h"

LRESULT CGuiManager::SendToScreen(KGuiWindow* window, u32 msg, WPARAM wParam, LPARAM lParam)
{
    return theKGuiDesktop ? theKGuiDesktop->SendMessage(window, msg, wParam, lParam) : 0;
}

namespace {

LRESULT toScreen(CGuiManager& manager, u32 msg, LPARAM lParam)
{
    // Without a screen nobody hears it.
    return manager.m_currentScreen ? manager.SendToScreen(manager.m_currentScreen, msg, 0, lParam) : 0;
}

}  // namespace

LRESULT CGuiManager::NotifyChatText(const char* text) { return toScreen(*this, kMsgChatText, reinterpret_cast<LPARAM>(text)); }
LRESULT CGuiManager::NotifyPlayersChanged() { return toScreen(*this, kMsgPlayersChanged, 0); }
LRESULT CGuiManager::NotifyStartGame(const char* levelName)
{
    return toScreen(*this, kMsgStartGame, reinterpret_cast<LPARAM>(levelName));
}
LRESULT CGuiManager::NotifySlotsChanged() { return toScreen(*this, kMsgSlotsChanged, 0); }
