/*
 * Runs a scoreboard whose score and item numbers spin before they settle. OnCreate builds the
 * parts and takes the total, then Animate moves m_countState down from kCountStart to kCountDone,
 * one step each time the first item spinner has finished. Skip and ShowTotals jump to the end
 * state instead, and Animate does the rest from there. Subclasses supply the total and the item
 * counts, and they have to read them for CurrentPlayer, because ShowPlayer switches that global
 * while it redraws. Continue and Replay are posted back to the window and handled in WindowProc.
 */
#include "frontend/spin_board.h"

#include "engine/sound_channels.h"
#include "framework/gui_desktop.h"
#include "framework/manager.h"
#include "frontend/anim_window.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"
#include "frontend/gui_resources.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gameplay/game_state.h"
#include "platform/log.h"

namespace {

constexpr const char* kDigitImages[10] = {
    "spinnums:Izero", "spinnums:Ione", "spinnums:Itwo",   "spinnums:Ithree", "spinnums:Ifour",
    "spinnums:Ifive", "spinnums:Isix", "spinnums:Iseven", "spinnums:Ieight", "spinnums:Inine",
};
constexpr const char* kSpinAnimation = "spinnums:Aspin";
constexpr const char* kSpinSound = "guisound\\spinning_nubers";
constexpr i32 kScorePlaceStep = 40;
constexpr i32 kSpinLastFrame = 3;

bool playing(const AnimWindow* window) { return window && window->IsPlaying(); }

}  // namespace

int CSpinBoardScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    // Taken before CreateControls, which uses it to choose the toggle that starts checked. It
    // keeps the player on turn while ShowPlayer changes CurrentPlayer for a moment.
    m_turnPlayer = CurrentPlayer;
    SetImageElement(0, m_layout.background[NumLocalPlayers == 2 ? 1 : 0]);
    CreateControls();
    CreateCounters();
    m_spinSample = FindGuiSound(kSpinSound);
    if (theKGManager)
        for (int digit = 0; digit < 10; ++digit)
            m_digitImages[digit] = theKGManager->GetImage(kDigitImages[digit]);
    m_runningTotal = TotalScore();
    FocusPart(this);
    return 0;
}

void CSpinBoardScr::CreateControls()
{
    const bool twoPlayers = NumLocalPlayers == 2;
    const int players = twoPlayers ? 1 : 0;
    m_lights = CreateAnimWindow(this, kCounterId, m_layout.lightsAt[players].x, m_layout.lightsAt[players].y,
                                m_layout.lights[players]);
    if (m_lights) {
        m_lights->SizeToContent();
        ShowPart(m_lights, false);
    }
    m_continue = CreateTextButton(this, kContinueId, m_layout.continueAt.x, m_layout.continueAt.y, m_layout.continueText);
    m_replay = CreateTextButton(this, kReplayId, m_layout.replayAt.x, m_layout.replayAt.y, "Replay");
    for (MirthwickTextBtn* button : {m_continue, m_replay}) {
        if (!button)
            continue;
        // The first character is read without a null test, so a layout has to supply a string
        // here.
        if (*m_layout.pressedSound)
            button->SetState(KGUI_STATE_PRESSED, "", m_layout.pressedSound);
        ShowPart(button, false);
    }
    if (!twoPlayers)
        return;
    for (int i = 0; i < 2; ++i) {
        const SpinToggleLook& look = m_layout.toggles[i];
        const ButtonLook looks[3] = {{look.normal, ""}, {look.hover, m_layout.toggleSound}, {look.down, ""}};
        MirthwickBtn* toggle = CreatePictureButton(this, kPlayer1Id + i, look.x, look.y, looks);
        if (!toggle)
            continue;
        // The toggle of the player being shown is disabled so that it cannot be switched off; the
        // pressed picture for that state keeps it looking chosen.
        toggle->SetState(KGUI_STATE_DISABLED, look.down, "");
        toggle->SetType(KGUI_TOGGLE_BUTTON);
        const bool onTurn = m_turnPlayer == i + 1;
        toggle->SetCheck(onTurn ? 1 : 0);
        if (theKGuiDesktop)
            theKGuiDesktop->EnableWindow(toggle, !onTurn);
        m_toggles[i] = toggle;
    }
}

SpinPlace CSpinBoardScr::CreatePlace(POINT at)
{
    SpinPlace place;
    place.spinner = CreateAnimWindow(this, kCounterId, at.x, at.y, kSpinAnimation);
    if (place.spinner)
        place.spinner->SizeToContent();
    // The digit window starts hidden with no size; SetDigit sizes it to its picture when the place
    // settles.
    place.digit = CreateWindowOfClass(RUNTIME_CLASS(KGuiWindow), WS_EX_TRANSPARENT, WS_VISIBLE, {at.x, at.y, 0, 0}, this,
                                      kCounterId);
    ShowPart(place.digit, false);
    return place;
}

void CSpinBoardScr::CreateCounters()
{
    // Place 0 is the millions and place 6 the ones, 6 * 40 = 240 pixels further right.
    for (int k = 0; k < kScorePlaces; ++k)
        m_score[k] = CreatePlace({m_layout.scoreAt.x + kScorePlaceStep * k, m_layout.scoreAt.y});
    for (int i = 0; i < m_layout.itemCount && i < kMaxItemPlaces; ++i)
        m_items[i] = CreatePlace(m_layout.itemsAt[i]);
    m_countState = kCountStart;
}

bool CSpinBoardScr::ShownFromStore() const { return NumLocalPlayers > 1 && CurrentPlayer != m_turnPlayer; }

void CSpinBoardScr::SetDigit(SpinPlace& place, i32 value)
{
    KGfxImage* image = m_digitImages[value >= 0 && value <= 9 ? value : 0];
    if (place.digit) {
        place.digit->SetImageElementFromImage(KGUI_ALL_STATES, image);
        place.digit->SizeToContent();
        place.digit->Invalidate();
    }
    ShowPart(place.spinner, false);
    ShowPart(place.digit, true);
}

// The pair holds 0 to 99: 47 shows 4 and 7. For 123 the tens value is 12, which SetDigit shows as
// 0.
void CSpinBoardScr::SetTwoDigits(SpinPlace& tens, SpinPlace& ones, i32 value)
{
    // A negative number shows 0 in both places.
    SetDigit(tens, value < 0 ? 0 : value / 10);
    SetDigit(ones, value < 0 ? 0 : value % 10);
}

void CSpinBoardScr::HideItemSpinners()
{
    for (int i = 0; i < m_layout.itemCount; ++i)
        ShowPart(m_items[i].spinner, false);
}

void CSpinBoardScr::ShowScore()
{
    // Computed apart from the running total, so that a count-up still under
    // way settles its own number.
    i32 total = TotalScore();
    logPrintf("SCORE=%d", total);
    // The ones come off first, so the loop runs from the right. Leading places show 0, and digits
    // above the millions are dropped.
    for (int place = kScorePlaces - 1; place >= 0; --place) {
        SetDigit(m_score[place], total % 10);
        total /= 10;
    }
}

// Takes the lowest digit left, so the places have to be settled from 6 down to 0, once each. A
// total of 1250 puts 0, 5, 2 and 1 on places 6 to 3 and then 0 on the others.
void CSpinBoardScr::SettlePlace(i32 place)
{
    SetDigit(m_score[place], m_runningTotal % 10);
    m_runningTotal /= 10;
}

void CSpinBoardScr::PlaySpinners(SpinPlace* places, int count)
{
    for (int i = 0; i < count; ++i) {
        AnimWindow* spinner = places[i].spinner;
        if (!spinner)
            continue;
        if (theKGuiDesktop)
            theKGuiDesktop->BringToTop(spinner);
        ShowPart(spinner, true);
        spinner->SetFrameDelay(kSpinDelayMs);
        spinner->Play(0, kSpinLastFrame);
    }
}

void CSpinBoardScr::StopSpinSound()
{
    if (m_channel > 0 && !IsChannelFree(m_channel))
        StopChannel(m_channel);
    m_channel = 0;
}

void CSpinBoardScr::ShowEndButtons()
{
    if (ReplayAllowed())
        ShowPart(m_replay, true);
    ShowPart(m_continue, true);
    FocusPart(m_continue);
}

void CSpinBoardScr::Animate()
{
    // This spinner is the clock of the count-up: a cycle ends when it stops playing. If it could
    // not be created, each call counts as a cycle.
    AnimWindow* timer = m_items[0].spinner;
    if (m_countState >= 0 && !playing(timer)) {
        --m_countState;
        StopSpinSound();
        const int channel = PlayGuiSound(m_spinSample);
        m_channel = channel > 0 ? channel : 0;
        // The first cycle leaves the state at 7 and spins all seven places. At 6, places 0 to 5
        // spin on while place 6 settles; at 0 none spin and the millions settle.
        PlaySpinners(m_score, m_countState > 0 ? m_countState : 0);
        if (m_countState >= 0 && m_countState < kScorePlaces)
            SettlePlace(m_countState);
    }
    if (m_countState >= kItemCycle && !playing(timer)) {
        // Restarting the items also restarts the clock; without it the next call would go straight
        // on to the next cycle.
        PlaySpinners(m_items, m_layout.itemCount);
        if (m_countState == kItemCycle) {
            ShowEndButtons();
            // Comes after PlaySpinners, which has just shown the item spinners again; the counts
            // have to replace them.
            ShowItemCounts();
        }
        if (m_countState < 0)
            --m_countState;
    }
    // Reached on each call once the count is over, so the lights start again whenever their run
    // ends. It also silences the spin sound that a skip or the last cycle left playing.
    if (m_countState == kCountDone) {
        if (m_lights && !m_lights->IsPlaying()) {
            m_lights->SetFrameDelay(kSpinDelayMs);
            m_lights->Play(0, kSpinLastFrame);
        }
        StopSpinSound();
    }
    CMirthwickDialog::Animate();
}

void CSpinBoardScr::ShowTotals(i32 flag)
{
    if (flag != 0)
        return;
    ShowScore();
    ShowItemCounts();
    // Setting the state is enough to stop the count-up: the next Animate call passes over both
    // counting steps and starts the lights.
    m_countState = kCountDone;
    ShowEndButtons();
}

void CSpinBoardScr::Skip()
{
    // Once the numbers stand, a key or a press on the screen changes nothing
    // (it would show the player on turn under the other player's toggle).
    if (m_countState == kCountDone)
        return;
    ShowTotals(0);
}

void CSpinBoardScr::ShowPlayer(i32 player)
{
    // A toggle during the count-up ends it first, so that no later cycle
    // settles the other player's digits over the chosen one's.
    Skip();
    for (int i = 0; i < 2; ++i) {
        MirthwickBtn* toggle = m_toggles[i];
        if (!toggle)
            continue;
        const bool chosen = player == i + 1;
        toggle->SetCheck(chosen ? 1 : 0);
        if (theKGuiDesktop)
            theKGuiDesktop->EnableWindow(toggle, !chosen);
    }
    // The chosen toggle has just been disabled, so the focus goes to Continue.
    FocusPart(m_continue);
    const i32 current = CurrentPlayer;
    // TotalScore and the item counts follow CurrentPlayer, and ShownFromStore compares it with
    // m_turnPlayer. The old value has to be put back on every way out, or the rest of the game
    // would see the wrong player on turn.
    CurrentPlayer = player;
    ShowScore();
    ShowItemCounts();
    CurrentPlayer = current;
}

// A key press is swallowed here without reaching the base class; the skip waits for the release.
void CSpinBoardScr::OnKeyDown(u32, u32, u32) {}

void CSpinBoardScr::OnKeyUp(u32, u32, u32) { Skip(); }

void CSpinBoardScr::OnLButtonDown(u32, i32, i32) { Skip(); }

LRESULT CSpinBoardScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<i32>(LoWord(wParam))) {
    case kContinueId:
        if (m_layout.waitCursorOnContinue && GuiManager)
            GuiManager->SetWaitCursor(true);
        // Posted rather than called, so that the button's own command is finished before Continue
        // runs. The replay screen is opened in the same way.
        if (theKGuiDesktop)
            theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
        break;
    case kReplayId:
        if (theKGuiDesktop)
            theKGuiDesktop->PostMessage(this, kMsgScreenItem2, 0, 0);
        break;
    case kPlayer1Id: ShowPlayer(1); break;
    case kPlayer2Id: ShowPlayer(2); break;
    default: break;
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

LRESULT CSpinBoardScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgScreenItem) {
        Continue();
        return 1;
    }
    if (msg == kMsgScreenItem2) {
        if (GuiManager)
            GuiManager->ShowReplayScr(ReplayReturnTo());
        return 1;
    }
    return CMirthwickDialog::WindowProc(msg, wParam, lParam);
}
