/*
 * Runs the reel screen on which a game is loaded or saved. OnCreate builds the reel and the
 * controls common to both modes; SetSaveMode comes after it, as it adds the action button and
 * moves the reel, which must exist by then. Button commands step the reel or reach Load or Save,
 * and these leave the screen by posting kMsgScreenItem, which WindowProc answers by returning to
 * the menu. A chosen game reaches play through the globals LoadSlot and QuitReason and
 * GuiManager's m_done. Reel indexes count from 0 and save slots from 1, so one is added or taken
 * off wherever the two meet.
 */
#include "frontend/load_game_scr.h"

#include "framework/gui_desktop.h"
#include "frontend/create_window.h"
#include "frontend/film_scroll.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "platform/log.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CLoadGameScr, CMirthwickDialog)

namespace {

constexpr u32 kCursorUp = 0x126, kCursorDown = 0x128;
constexpr const char* kRollover = "guisound\\rollover";
constexpr const char* kPress = "guisound\\button";
// QuitReason for play that is to start from a save slot.
constexpr i32 kQuitToLoadSlot = QUIT_LEVEL_COMPLETE;

}  // namespace

CLoadGameScr::CLoadGameScr()
{
    UnloadWithScreen({"loadsave.res", "mreel.res", "donebutton.res", "loadsave.a", "mreel.a", "donebutton.a"});
}

int CLoadGameScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_reel = static_cast<CFilmScroll*>(
        CreateWindowOfClass(RUNTIME_CLASS(CFilmScroll), WS_EX_TRANSPARENT, WS_VISIBLE, {306, 15, 0, 0}, this, kReelId));
    if (m_reel) {
        m_reel->CreateFromTemplate(kReelId);
        m_reel->SetAnimation("mreel:Amreel");
        // The window is made with no extent of its own, so the sizing has to wait until the
        // animation is set.
        m_reel->SizeToContent();
    }
    CreateControls();
    return 0;
}

void CLoadGameScr::CreateControls()
{
    m_done = CreateDonePair(this, kPress, &m_doneBackground);
    const ButtonLook up[3] = {{"loadsave:IUparrown", ""}, {"loadsave:IUparrowh", kRollover}, {"loadsave:IUparrowh", kPress}};
    m_up = CreatePictureButton(this, kUpId, 550, 131, up);
    const ButtonLook down[3] = {{"loadsave:IDarrown", ""}, {"loadsave:IDarrowh", kRollover}, {"loadsave:IDarrowh", kPress}};
    m_down = CreatePictureButton(this, kDownId, 550, 279, down);
}

void CLoadGameScr::SetSaveMode(i32 mode)
{
    // Mode 0 loads and every other value saves, here and in OnCommand.
    m_saveMode = mode;
    if (mode == 0) {
        const ButtonLook looks[3] = {{"loadsave:ILoadN", ""}, {"loadsave:ILoadH", kRollover}, {"loadsave:ILoadN", ""}};
        m_action = CreatePictureButton(this, kActionId, 205, 217, looks);
        SetImageElement(KGUI_ALL_STATES, "loadsave:Iloadbkg");
    } else {
        const ButtonLook looks[3] = {{"loadsave:ISaven", ""}, {"loadsave:ISaveh", kRollover}, {"loadsave:ISaven", ""}};
        m_action = CreatePictureButton(this, kActionId, 205, 217, looks);
        SetImageElement(KGUI_ALL_STATES, "loadsave:Isavebkg");
    }
    if (m_reel) {
        // An index file may name any slot; one out of 1..12 counts as none.
        SaveLoadManager* manager = GetSaveLoadManager();
        i32 last = manager ? manager->GetLastSavedSlot() : 0;
        if (last < 0 || last > CFilmScroll::kSlots)
            last = 0;
        // Slot 5 is reel index 4. With no last slot the 0 turns into -1, so SelectSlot has to
        // accept -1 as well.
        m_reel->SelectSlot(last - 1);
        if (mode != 0)
            m_reel->BeginNameEdit();
    }
    if (m_action)
        m_action->SizeToContent();
    Invalidate();
}

void CLoadGameScr::PostItem(i32 item)
{
    // Posted, not sent, so that the button command now running can return before WindowProc
    // replaces the screen. The item goes along in lParam, but WindowProc treats every item alike.
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, item);
}

void CLoadGameScr::Load()
{
    SaveLoadManager* manager = GetSaveLoadManager();
    if (!m_reel || !manager)
        return;
    const i32 index = m_reel->GetCurrentSlot();
    // A slot without a level holds nothing to load: the request is dropped and the player stays on
    // the screen.
    if (manager->GetSlotLevel(index + 1).empty())
        return;
    PostItem(kActionId);
    // Setting this after the post is in time, because the message is only queued. It tells
    // WindowProc to set m_done again after the menu has been shown.
    m_loadChosen = true;
    if (GuiManager)
        GuiManager->m_done = 1;
    // Index 0 becomes slot 1, which leaves 0 for a game that comes from no slot, as CLocalNetScr
    // sets it.
    LoadSlot = index + 1;
    QuitReason = kQuitToLoadSlot;
}

void CLoadGameScr::Save()
{
    SaveLoadManager* manager = GetSaveLoadManager();
    if (!m_reel)
        return;
    // The typed text must be committed before GetSlotName is asked, or the game would be saved
    // under the earlier name.
    m_reel->CommitName();
    const i32 index = m_reel->GetCurrentSlot();
    const std::string name = m_reel->GetSlotName(index);
    // The order matters: the running game is stored first, and SaveGame is reached only if that
    // worked. A missing manager takes the same path as a failed save.
    if (manager && manager->StorePlayerGame() && manager->SaveGame(index + 1, name)) {
        // The log shows the reel index, while the message to the player shows the slot number:
        // index 3 is slot 4.
        logPrintf("Saved %s SLOT %d\n", name.c_str(), index);
        PostItem(kActionId);
        return;
    }
    // Said on standard error too, for a disk so full that the log keeps
    // nothing; the player stays on the screen to try another slot.
    logNotice("Save %d FAILED", index);
    // The fixed text covers a missing manager and a failure for which no reason was recorded.
    const std::string why = manager && !manager->SaveFailure().empty() ? manager->SaveFailure()
                                                                        : "the running game could not be stored";
    winMessage("The game could not be saved in slot %d: %s.\n\nWhat was saved there before is kept. Choose another "
               "slot, or make room on the disk and try again.",
               index + 1, why.c_str());
}

LRESULT CLoadGameScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<i32>(LoWord(wParam))) {
    case kUpId:
        if (m_reel)
            m_reel->Step(-1);
        break;
    case kDownId:
        if (m_reel)
            m_reel->Step(1);
        break;
    case kActionId:
        if (m_saveMode == 0)
            Load();
        else
            Save();
        break;
    // The command comes back through this same handler as kActionId, so Enter and the action
    // button share one path.
    case kReelId:
        // Enter in the name edit: the action.
        if (theKGuiDesktop)
            theKGuiDesktop->SendMessage(this, WM_COMMAND, static_cast<WPARAM>(kActionId), reinterpret_cast<LPARAM>(m_action));
        break;
    case kDoneItemId:
        PostItem(kDoneItemId);
        break;
    default:
        break;
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

void CLoadGameScr::OnKeyUp(u32 key, u32, u32)
{
    if (!m_reel)
        return;
    if (key == kCursorUp)
        m_reel->Step(-1);
    else if (key == kCursorDown)
        m_reel->Step(1);
}

LRESULT CLoadGameScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kMsgScreenItem)
        return CMirthwickDialog::WindowProc(msg, wParam, lParam);
    // The screen is gone once the menu is back; a chosen game still hands
    // control to play, also when the menu is the game menu, which would
    // otherwise keep the front end running.
    const bool loading = m_loadChosen;
    if (GuiManager) {
        GuiManager->ShowMainMenu();
        if (loading)
            GuiManager->m_done = 1;
    }
    return 1;
}
