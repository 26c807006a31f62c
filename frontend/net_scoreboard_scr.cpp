/*
 * Shows the ranked standings of a network session and leads on to the next level or out of the
 * match. OnCreate builds empty labels and hidden items; Animate then ranks the session's standings
 * each frame until the board is done. Button presses arrive in OnCommand, which posts private
 * messages that WindowProc acts on. The screen is left by setting the GUI manager's m_done, either
 * after Continue or when a start message names the next level. m_final selects the background, the
 * totals and who may continue.
 */
#include "frontend/net_scoreboard_scr.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_static_text.h"
#include "frontend/anim_window.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/net_level_name.h"
#include "frontend/net_ranking.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "multiplayer/qmplay.h"
#include "multiplayer/text_fields.h"
#include "platform/log.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(CNetScoreboardScr, CMirthwickDialog)

namespace {

constexpr i32 kContinueId = 0;
constexpr i32 kExitId = 4;
constexpr i32 kLightsId = 99;
constexpr i32 kLabelId = 8;
constexpr u32 kMsgExit = 0x100CC;
constexpr i32 kLightsLastFrame = 3;
constexpr u32 kLightsFrameDelay = 100;
constexpr const char* kBackground = "gzscore:Iscorebkg";
constexpr const char* kFinalBackground = "gzscore:Igzfinalscore";

// The window starts at zero size and grows to its label in SetText, so the fonts are set before
// the text. Without a GUI manager the fonts are null and the label is not drawn.
MirthwickTextBtn* makeItem(KGuiWindow* screen, i32 id, i32 x, i32 y, const char* text)
{
    auto* item = static_cast<MirthwickTextBtn*>(
        CreateWindowOfClass(RUNTIME_CLASS(MirthwickTextBtn), WS_EX_TRANSPARENT, WS_TABSTOP, {x, y, 0, 0}, screen, id));
    if (!item)
        return nullptr;
    KGfxFont* normal = GuiManager ? GuiManager->GetFont13Up() : nullptr;
    KGfxFont* lit = GuiManager ? GuiManager->GetFont13Up2() : nullptr;
    item->SetState(0, normal, "", "");
    item->SetState(1, lit, "", "guisound\\rollover");
    item->SetState(2, lit, "", "");
    item->SetText(text);
    return item;
}

// The sample is a wide text for the column: the label is sized to it once and then emptied. Later
// changes through setLabel do not measure again, so a longer text needs a longer sample here.
KGuiStaticText* makeLabel(KGuiWindow* screen, i32 x, i32 y, const char* sample)
{
    auto* label = static_cast<KGuiStaticText*>(
        CreateWindowOfClass(RUNTIME_CLASS(KGuiStaticText), WS_EX_TRANSPARENT, WS_VISIBLE, {x, y, 0, 0}, screen, kLabelId));
    if (!label)
        return nullptr;
    label->SetFonts(GuiManager ? GuiManager->GetFont13Up() : nullptr, GuiManager ? GuiManager->GetFont13Up2() : nullptr);
    label->SetText(sample);
    label->SizeToContent();
    label->ClearText();
    return label;
}

// Accepts a null label, because a label whose window could not be made stays null in the screen's
// arrays.
void setLabel(KGuiStaticText* label, const std::string& text, bool repaint)
{
    if (!label)
        return;
    label->ClearText();
    label->SetText(text);
    if (repaint)
        label->Invalidate();
}

}  // namespace

CNetScoreboardScr::CNetScoreboardScr() { UnloadWithScreen({"gzscore.res", "gzscore.a"}); }

// May be called before or after OnCreate: before, the flag picks the background there; after, the
// image is replaced here. Zero only clears the flag and leaves the image alone.
void CNetScoreboardScr::SetFinal(u8 final)
{
    m_final = final;
    if (final) {
        SetImageElement(KGUI_ALL_STATES, kFinalBackground);
        Invalidate();
    }
}

int CNetScoreboardScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    SetImageElement(0, m_final ? kFinalBackground : kBackground);
    Invalidate();
    m_lights = CreateAnimWindow(this, kLightsId, 0, 0, "gzscore:Asbf_1plights");
    if (m_lights) {
        m_lights->SizeToContent();
        // The lights stay hidden until the first Animate starts them.
        if (theKGuiDesktop)
            theKGuiDesktop->ShowWindow(m_lights, 0);
    }
    m_continue = makeItem(this, kContinueId, 491, 29, "Continue");
    m_exit = makeItem(this, kExitId, 10, 29, "Exit");
    if (theKGuiDesktop) {
        if (m_continue) {
            // Continue is hidden until ShowContinue, which runs only once the ranking is done.
            theKGuiDesktop->ShowWindow(m_continue, 0);
            theKGuiDesktop->BringToTop(m_continue);
        }
        if (m_exit) {
            theKGuiDesktop->ShowWindow(m_exit, 1);
            theKGuiDesktop->BringToTop(m_exit);
            // This focus is short-lived, as the last step of OnCreate gives it to the screen
            // itself.
            theKGuiDesktop->SetFocus(m_exit);
        }
    }
    for (i32 r = 0; r < 4; ++r) {
        // Rows are 40 pixels apart, so the four stand at y 190, 230, 270 and 310.
        const i32 y = 190 + 40 * r;
        m_names[r] = makeLabel(this, 100, y, "WWWWWWWWWWWWWWW");
        m_rawTimes[r] = makeLabel(this, 254, y, "444:44:44");
        m_items[r] = makeLabel(this, 397, y, "4444");
        m_adjustedTimes[r] = makeLabel(this, 448, y, "444:44:44");
    }
    // The first evaluation waits for the first frame: the launcher says
    // whether this is the final board only after the screen is made, and a
    // board already complete would otherwise be ranked as a level's board.
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
    return 0;
}

// Also moves the focus to Continue, so callers must not repeat it every frame once the item is
// visible.
void CNetScoreboardScr::ShowContinue()
{
    if (!m_continue || !theKGuiDesktop)
        return;
    theKGuiDesktop->ShowWindow(m_continue, 1);
    theKGuiDesktop->SetFocus(m_continue);
}

// Without a session it returns with m_rankingDone still 0, so Animate tries again on the next
// frame.
void CNetScoreboardScr::EvaluateRanking()
{
    const QMPlay* session = GetQMPlay();
    if (!session)
        return;
    // One copy of the standings serves the ranking, the names and the log, so the slot numbers in
    // the rows match the slots read below.
    const MatchStandings standings = session->Standings();
    const NetRanking ranking = RankNetPlayers(standings.slots, m_final != 0);
    for (i32 r = 0; r < 4; ++r) {
        const NetBoardRow& row = ranking.rows[r];
        if (row.slot < 0) {
            // An empty row is cleared each time, so that a player who drops out of the standings
            // leaves no old text behind.
            for (KGuiStaticText* label : {m_names[r], m_rawTimes[r], m_items[r], m_adjustedTimes[r]})
                setLabel(label, "", true);
            continue;
        }
        const QMPlaySlot& slot = standings.slots[row.slot];
        // The name is a fixed-size field, so its size goes along and it is made printable before
        // display.
        setLabel(m_names[r], PrintableField(slot.name, sizeof slot.name), false);
        setLabel(m_rawTimes[r], FormatRaceTime(row.raw), true);
        setLabel(m_adjustedTimes[r], FormatRaceTime(row.time), true);
        setLabel(m_items[r], std::to_string(row.items), true);
    }
    // Once this is 1, Animate stops calling here, which freezes the rows and keeps the log below
    // to a single entry per board.
    m_rankingDone = ranking.done ? 1 : 0;
    if (!m_rankingDone)
        return;
    // What the board shows, once: the log tells what each player saw.
    logPrintf("GUI: %s board:", m_final ? "the match's" : "a level's");
    for (i32 r = 0; r < 4; ++r) {
        const NetBoardRow& row = ranking.rows[r];
        if (row.slot >= 0) {
            const QMPlaySlot& slot = standings.slots[row.slot];
            logPrintf("GUI: board row %d: \"%s\", %u items, %s", r + 1,
                      PrintableField(slot.name, sizeof slot.name).c_str(), row.items, FormatRaceTime(row.time).c_str());
        }
    }
    logPrintf("campaigntime=%u\n", standings.slots[1].totalTime);
    // On a level's board only the host gets Continue; other players wait for the start message. On
    // the final board everyone gets it.
    if (m_final || standings.host)
        ShowContinue();
}

void CNetScoreboardScr::Animate()
{
    const QMPlay* session = GetQMPlay();
    if (!m_rankingDone)
        EvaluateRanking();
    // The ranking no longer runs once it is done, so this check offers Continue if the session's
    // host flag is set only afterwards. The visibility test keeps it from taking the focus on
    // every frame.
    if (m_rankingDone && session && session->m_host && m_continue && !m_continue->IsVisible())
        ShowContinue();
    // Starting the animation again whenever it has stopped makes the lights loop. The first pass
    // also shows the window hidden in OnCreate.
    if (m_lights && !m_lights->IsPlaying()) {
        m_lights->SetFrameDelay(kLightsFrameDelay);
        if (theKGuiDesktop)
            theKGuiDesktop->ShowWindow(m_lights, 1);
        m_lights->Play(0, kLightsLastFrame);
        m_lights->SizeToContent();
    }
    CMirthwickDialog::Animate();
}

LRESULT CNetScoreboardScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const i32 id = static_cast<i32>(LoWord(wParam));
    if (theKGuiDesktop) {
        // The choice is posted instead of carried out here, so the change of screen happens after
        // the button's command has returned.
        if (id == kContinueId)
            theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
        else if (id == kExitId)
            theKGuiDesktop->PostMessage(this, kMsgExit, 0, 0);
    }
    return CMirthwickDialog::OnCommand(wParam, lParam);
}

// Handled messages return 1; all others go to the base class.
LRESULT CNetScoreboardScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case kMsgScreenItem:
        // Only a host between levels starts the next one. After the final board there is none to
        // start, and the screen just finishes.
        if (!m_final)
            if (QMPlay* session = GetQMPlay(); session && session->m_host)
                session->StartNextLevel();
        if (GuiManager)
            GuiManager->m_done = 1;
        return 1;
    case kMsgExit:
        if (GuiManager)
            GuiManager->ShowExitScr();
        return 1;
    case kMsgStartGame: {
        // An empty name ends the match.
        const char* level = LocalNetworkLevel(reinterpret_cast<const char*>(lParam), true);
        // An unknown name leaves the board open and CurrentLevelName unchanged. Null means refused
        // here, while an empty string is a valid answer, so the two must not be merged.
        if (!level) {
            logPrintf("GUI: a start of a level that is not one of the network levels is ignored\n");
            return 1;
        }
        // What is copied is the result of the local lookup, not the received text. At the end of
        // the match this empties CurrentLevelName.
        CopyTextField(CurrentLevelName, sizeof CurrentLevelName, level);
        if (GuiManager)
            GuiManager->m_done = 1;
        return 1;
    }
    default: return CMirthwickDialog::WindowProc(msg, wParam, lParam);
    }
}

// Key presses end here and do not reach the base class; the same goes for left button presses on
// the screen itself below.
void CNetScoreboardScr::OnKeyDown(u32, u32, u32) {}

void CNetScoreboardScr::OnLButtonDown(u32, i32, i32) {}
