/*
 * Runs the lobby as a view of two sources: the chat ring it owns and the network session it looks
 * up afresh on each use. Button commands change the session or ask it for something, and the
 * session's news comes back as window messages that add a chat line, redraw the slots or start the
 * match. Level ticks are kept here and, on the host, mirrored into the session's toggles, from
 * which the clients' ticks are redrawn. The controls must exist before the slots are first
 * refreshed.
 */
#include "frontend/zone_chat_scr.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_slider.h"
#include "framework/gui_static_text.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"
#include "frontend/gui_resources.h"
#include "framework/resource_manager.h"
#include "frontend/mirthwick_edit.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/net_level_name.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "multiplayer/qmplay.h"
#include "multiplayer/text_fields.h"
#include "platform/log.h"

#include <cstdio>
#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(CZoneChatScr, CMirthwickDialog)

const char* const kNetLevelLabels[kNetLevelRows] = {"FirstClass", "Domes", "Kitchen", "ShipBowels", "ShipSide"};

namespace {

// OnCommand tells controls apart by these numbers: 0 to 7 singly, 14 to 17 as colours and 19 to 23
// as level rows. The slider shares 3 with the options button, so its scroll messages are
// recognised by its window pointer instead.
enum : i32 {
    kPlayId = 0,
    kSendId = 1,
    kAllLevelsId = 2,
    kOptionsId = 3,
    kCancelId = 4,
    kScrollUpId = 5,
    kScrollDownId = 6,
    kEntryId = 7,
    kFirstLineId = 8,
    kFirstNameId = 8,
    kSliderId = 3,
    kFirstColourId = 14,
    kFirstLevelId = 19,
};

constexpr u32 kMsgOptions = 0x100FE;
constexpr u32 kMsgCancel = 0x100FF;
constexpr i32 kLineWidth = 327;
// Narrower than a chat line, so an entry trimmed to 305 fits the 327 of the view without being
// split, both being measured in the chat font.
constexpr i32 kEntryWidth = 305;
constexpr i32 kEntryChars = 100;
constexpr const char* kRollover = "guisound\\rollover";
constexpr const char* kButton = "guisound\\button";
constexpr const char* kTick = "gz_chatroom:Ichek";
constexpr const char* kNoTick = "gz_chatroom:Ibarrowup";
constexpr const char* kChooseLevels = "Select the level(s) you want to play first.";
// A text from the session is read no further than this.
constexpr size_t kMaxNotifiedText = 512;

struct Control {
    i32 id, x, y;
    const char* looks[3];
};

const Control kPlay{kPlayId, 265, 386, {"gz_chatroom:Iplayup", "gz_chatroom:Iplayhi", "gz_chatroom:Iplaydown"}};
const Control kSend{kSendId, 580, 308, {"gz_chatroom:Isendup", "gz_chatroom:Isendhi", "gz_chatroom:Isenddown"}};
const Control kOptions{kOptionsId, 386, 385, {"gz_chatroom:Ioptup", "gz_chatroom:Iopthi", "gz_chatroom:Ioptdown"}};
const Control kCancel{kCancelId, 514, 386, {"gz_chatroom:Icancelup", "gz_chatroom:Icancelhi", "gz_chatroom:Icanceldown"}};
const Control kAllLevels{kAllLevelsId, 41, 277, {"gz_chatroom:Isallup", "gz_chatroom:Isallhi", "gz_chatroom:Isalldown"}};
const Control kScrollUp{kScrollUpId, 608, 13, {"gz_chatroom:Itarrowup", "gz_chatroom:Itarrowhi", "gz_chatroom:Itarrowdown"}};
const Control kScrollDown{
    kScrollDownId, 609, 276, {"gz_chatroom:Ibarrowup", "gz_chatroom:Ibarrowhi", "gz_chatroom:Ibarrowdown"}};
const Control kColours[4] = {
    {kFirstColourId, 4, 60, {"gz_chatroom:Irslotup", "gz_chatroom:Irslothi", "gz_chatroom:Irslotdown"}},
    {kFirstColourId + 1, 6, 112, {"gz_chatroom:Igslotup", "gz_chatroom:Igslothi", "gz_chatroom:Igslotdown"}},
    {kFirstColourId + 2, 8, 168, {"gz_chatroom:Iyslotup", "gz_chatroom:Iyslothi", "gz_chatroom:Iyslotdown"}},
    {kFirstColourId + 3, 11, 221, {"gz_chatroom:Ibslotup", "gz_chatroom:Ibslothi", "gz_chatroom:Ibslotdown"}},
};

// The three looks become the button's states 0, 1 and 2, and only the last two carry a sound.
MirthwickBtn* makeButton(KGuiWindow* screen, const Control& c)
{
    const ButtonLook looks[3] = {{c.looks[0], ""}, {c.looks[1], kRollover}, {c.looks[2], kButton}};
    return CreatePictureButton(screen, c.id, c.x, c.y, looks);
}

KGuiStaticText* makeText(KGuiWindow* screen, i32 id, i32 x, i32 y, i32 width, KGfxFont* font, bool shown)
{
    auto* text = static_cast<KGuiStaticText*>(CreateWindowOfClass(
        RUNTIME_CLASS(KGuiStaticText), WS_EX_TRANSPARENT, shown ? WS_VISIBLE : 0, {x, y, x + width, 0}, screen, id));
    if (text) {
        text->SetFonts(font, font);
        text->SetText(" ");
    }
    return text;
}

// This helper and the two after it accept a null window or a missing desktop, so callers can pass
// controls that failed to be created.
void show(KGuiWindow* window, bool shown)
{
    if (window && theKGuiDesktop)
        theKGuiDesktop->ShowWindow(window, shown ? 1 : 0);
}

void enable(KGuiWindow* window, bool enabled)
{
    if (window && theKGuiDesktop)
        theKGuiDesktop->EnableWindow(window, enabled);
}

void toTop(KGuiWindow* window)
{
    if (window && theKGuiDesktop)
        theKGuiDesktop->BringToTop(window);
}

// False without a session as well, so the level choice then stays disabled.
bool isHost()
{
    const QMPlay* session = GetQMPlay();
    return session && session->m_host;
}

}  // namespace

CZoneChatScr::CZoneChatScr() { UnloadWithScreen({"gz_chatroom.res", "gz_chatroom.a"}); }

int CZoneChatScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    Difficulty = DIFFICULTY_NETWORK;
    // The order matters: enabling the level choice and refreshing the slots both work on controls
    // that BuildControls has stored, and skip the ones still null.
    BuildControls();
    EnableLevelChoice(isHost());
    BuildSlider();
    RefreshSlots();
    return 0;
}

void CZoneChatScr::BuildControls()
{
    m_play = makeButton(this, kPlay);
    m_send = makeButton(this, kSend);
    m_options = makeButton(this, kOptions);
    m_cancel = makeButton(this, kCancel);
    m_allLevels = makeButton(this, kAllLevels);
    // The fonts are fetched before the entry, chat lines, level rows and name labels, which take
    // them as they are made. Without a GUI manager they stay null.
    if (GuiManager) {
        m_fontGreen15 = GuiManager->GetFontGreen15();
        m_chatFont = GuiManager->GetChatFont();
        m_font15Down = GuiManager->GetFont15Down();
        m_font15Up = GuiManager->GetFont15Up();
    }
    m_entry = static_cast<MirthwickEdit*>(CreateWindowOfClass(RUNTIME_CLASS(MirthwickEdit), WS_EX_TRANSPARENT, WS_TABSTOP,
                                                              {271, 334, 271 + 325, 334 + 20}, this, kEntryId));
    // The entry is created hidden and shown only once it has its font and its limit of 100
    // characters.
    if (m_entry) {
        m_entry->Setup(m_chatFont, kEntryChars);
        show(m_entry, true);
    }
    // Lines are 18 apart, so the first is at y 37 and the fifteenth at 37 + 18 * 14 = 289.
    for (i32 i = 0; i < ChatRing::kShown; ++i)
        m_lines[i] = makeText(this, kFirstLineId + i, 271, 37 + 18 * i, kLineWidth, m_chatFont, true);
    m_scrollUp = makeButton(this, kScrollUp);
    m_scrollDown = makeButton(this, kScrollDown);
    for (i32 row = 0; row < kNetLevelRows; ++row) {
        const i32 y = 308 + 25 * row;
        // The label and the check of a row get the same id, so a click on either reaches
        // ToggleLevel with the same row; row 2 has id 21 for both.
        if (MirthwickTextBtn* label = CreateTextButton(this, kFirstLevelId + row, 58, y, kNetLevelLabels[row])) {
            label->SetState(0, m_font15Up, "", "");
            label->SetState(1, m_font15Down, "", kRollover);
            label->SetState(2, m_fontGreen15, "", kButton);
            label->SetState(3, m_fontGreen15, "", "");
            m_levelLabels[row] = label;
        }
        const ButtonLook looks[3] = {{kNoTick, ""}, {kNoTick, kRollover}, {kTick, kButton}};
        m_levelChecks[row] = CreatePictureButton(this, kFirstLevelId + row, 33, y, looks);
    }
    for (i32 c = 0; c < 4; ++c)
        m_colour[c] = makeButton(this, kColours[c]);
    // The names start hidden, and RefreshSlots shows one once a player holds its colour. They are
    // 52 apart: 84, 136, 188 and 240.
    for (i32 c = 0; c < 4; ++c)
        m_names[c] = makeText(this, kFirstNameId + c, 84, 84 + 52 * c, 236, m_chatFont, false);
}

void CZoneChatScr::BuildSlider()
{
    m_slider = static_cast<KGuiSliderCtrl*>(CreateWindowOfClass(RUNTIME_CLASS(KGuiSliderCtrl), WS_EX_TRANSPARENT,
                                                                WS_VISIBLE | TBS_VERT, {611, 40, 611 + 28, 40 + 230}, this,
                                                                kSliderId));
    if (!m_slider)
        return;
    if (AppKorvex* resources = GuiResources())
        if (KGfxImage* knob = resources->GetImage("gz_chatroom:iknob"))
            m_slider->SetThumbImage(knob);
    m_slider->SetRange(0, ChatRing::kMaxScroll, false);
    // The slider runs opposite to the scroll offset: offset 0 puts it at kMaxScroll, and the
    // largest offset puts it at 0. AfterScroll and the WM_VSCROLL case use the same conversion and
    // must change together with this one.
    m_slider->SetPos(ChatRing::kMaxScroll - m_chat.Scroll());
    show(m_slider, true);
    toTop(m_slider);
}

void CZoneChatScr::EnableLevelChoice(bool enabled)
{
    for (i32 row = 0; row < kNetLevelRows; ++row) {
        enable(m_levelLabels[row], enabled);
        enable(m_levelChecks[row], enabled);
    }
    enable(m_allLevels, enabled);
}

void CZoneChatScr::Animate()
{
    if (m_entry && m_chatFont) {
        const std::string& text = m_entry->Text();
        // Takes one character off per call, so a long text shrinks over several frames until it
        // fits.
        if (!text.empty() && m_chatFont->GetTextWidth(text) > kEntryWidth)
            m_entry->SetText(std::string_view(text).substr(0, text.size() - 1));
    }
    // A player who pressed play as a client presses it again as the host,
    // with his choice of levels.
    if (isHost() && m_allLevels && m_allLevels->IsDisabled()) {
        EnableLevelChoice(true);
        enable(m_play, true);
        enable(m_options, true);
        if (m_play && theKGuiDesktop)
            theKGuiDesktop->SetFocus(m_play);
    }
    CMirthwickDialog::Animate();
}

LRESULT CZoneChatScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const i32 id = static_cast<i32>(LoWord(wParam));
    const u32 code = HiWord(wParam);
    QMPlay* session = GetQMPlay();
    switch (id) {
    case kPlayId: Play(); break;
    case kSendId: SendEntry(); break;
    case kAllLevelsId: ChooseAllLevels(); break;
    case kOptionsId:
        // Options and cancel are posted to this window and carried out in WindowProc, after this
        // command has been dealt with.
        if (theKGuiDesktop)
            theKGuiDesktop->PostMessage(this, kMsgOptions, 0, 0);
        break;
    case kCancelId:
        if (theKGuiDesktop)
            theKGuiDesktop->PostMessage(this, kMsgCancel, 0, 0);
        break;
    case kScrollUpId: ScrollTo(true); break;
    case kScrollDownId: ScrollTo(false); break;
    case kEntryId:
        if (code == kEditEnterCode)
            SendEntry();
        else if (code == EN_SETFOCUS)
            logPrintf("GUI: the chat entry has the focus\n");
        break;
    default:
        // Ids are turned into indexes by subtracting the first of their range: 16 asks for colour
        // 2, and 22 toggles row 3. Id 18 lies between the ranges and does nothing here.
        if (id >= kFirstColourId && id < kFirstColourId + 4) {
            if (session)
                session->RequestColour(id - kFirstColourId);
        } else if (id >= kFirstLevelId && id < kFirstLevelId + kNetLevelRows) {
            ToggleLevel(id - kFirstLevelId);
        }
        break;
    }
    return CMirthwickDialog::OnCommand(wParam, lParam);
}

void CZoneChatScr::SetLevelTick(i32 row, bool chosen)
{
    m_levelChosen[row] = chosen ? 1 : 0;
    // Only the host writes to the session's toggles. On a client the flow is the other way, from
    // the toggles to the ticks, so nothing is written back.
    if (QMPlay* session = GetQMPlay(); session && isHost())
        session->m_levelToggles[row] = m_levelChosen[row];
    if (MirthwickBtn* check = m_levelChecks[row]) {
        check->SetState(0, chosen ? kTick : kNoTick, "");
        check->Invalidate();
    }
}

// Each choice is logged, for what watches the lobby from outside.
void CZoneChatScr::ToggleLevel(i32 row)
{
    // The tick is set first, because on the host that also updates the toggles in the session, and
    // SendSlots follows once they are current.
    SetLevelTick(row, !m_levelChosen[row]);
    logPrintf("GUI: the level %s is %s\n", kNetLevelLabels[row], m_levelChosen[row] ? "chosen" : "left out");
    if (QMPlay* session = GetQMPlay())
        session->SendSlots();
}

// Ticks row 0 and leaves the other rows as they were. Unlike ToggleLevel, pressing it again keeps
// the row ticked.
void CZoneChatScr::ChooseAllLevels()
{
    SetLevelTick(0, true);
    logPrintf("GUI: the level %s is chosen\n", kNetLevelLabels[0]);
    if (QMPlay* session = GetQMPlay())
        session->SendSlots();
}

void CZoneChatScr::Play()
{
    QMPlay* session = GetQMPlay();
    if (!session)
        return;
    // Only the host supplies a level list; a client goes straight to being ready.
    if (session->m_host) {
        auto list = std::make_unique<NetLevelList>();
        *list = {};
        // Chosen rows are packed in row order: ticks on rows 1 and 3 give names[0] from
        // kNetworkLevels[1], names[1] from kNetworkLevels[3] and a count of 2.
        for (i32 row = 0; row < kNetLevelRows; ++row)
            if (m_levelChosen[row])
                CopyTextField(list->names[list->count++], kNetLevelNameSize, kNetworkLevels[row]);
        // Leaving here keeps play and options enabled and the player not ready, so the host can
        // tick a level and press again. The unused list is freed by its unique_ptr.
        if (list->count == 0) {
            logPrintf("GUI: play pressed with no level chosen\n");
            AddChatLine(kChooseLevels);
            return;
        }
        // The release hands the list over to the session, so it must not be used here afterwards.
        session->SetLevelList(list.release());
        session->m_levelIndex = -1;
    }
    logPrintf("GUI: play pressed\n");
    enable(m_play, false);
    enable(m_options, false);
    session->SetReady(1);
}

void CZoneChatScr::SendEntry()
{
    if (!m_entry)
        return;
    // A copy is taken because the entry is cleared before the text goes into the chat.
    const std::string text = m_entry->Text();
    logPrintf("Send message please \n");
    if (QMPlay* session = GetQMPlay())
        session->SendChat(text.c_str());
    m_entry->SetText("");
    // The sender's own line is added here directly, so it appears even when there is no session.
    AddChatLine(text.c_str());
}

void CZoneChatScr::StartFromHost(const char* levelName)
{
    // The name comes from the host, so it is first matched against the local network levels; from
    // here on the matched local name is used, and a name without a match changes nothing.
    const char* level = LocalNetworkLevel(levelName, false);
    if (!level) {
        logPrintf("GUI: a start of a level that is not one of the network levels is ignored\n");
        return;
    }
    QMPlay* session = GetQMPlay();
    auto list = std::make_unique<NetLevelList>();
    *list = {};
    // The list is rebuilt from the session's toggles, not from the ticks on this screen.
    for (i32 row = 0; row < kNetLevelRows; ++row)
        if (session && session->m_levelToggles[row])
            CopyTextField(list->names[list->count++], kNetLevelNameSize, kNetworkLevels[row]);
    CopyTextField(CurrentLevelName, sizeof CurrentLevelName, level);
    // A player who joined during the match starts where the others are.
    i32 index = 0;
    // The index is a position in the packed list, not a row: with rows 0, 2 and 4 toggled, a start
    // of kNetworkLevels[2] gives index 1. A level that is not in the list leaves it at 0.
    for (i32 i = 0; i < list->count; ++i)
        if (std::strcmp(list->names[i], level) == 0)
            index = i;
    if (session) {
        // Without a session the list is not handed over and is freed on return, while the game
        // state below is still set.
        session->SetLevelList(list.release());
        session->m_levelIndex = index;
        for (QMPlaySlot& slot : session->m_slots)
            slot.totalTime = slot.totalItems = 0;
    }
    LoadSlot = 0;
    CurrentPlayer = 1;
    NumLocalPlayers = 1;
    if (GuiManager)
        GuiManager->m_done = 1;
}

void CZoneChatScr::RefreshSlots()
{
    const QMPlay* session = GetQMPlay();
    // Every colour is first reset to free and every name cleared, so a player who has left or
    // changed colour leaves nothing behind. The early return without a session therefore shows an
    // empty room.
    for (i32 c = 0; c < 4; ++c) {
        if (m_colour[c]) {
            m_colour[c]->SetState(KGUI_STATE_DISABLED, kColours[c].looks[0], "");
            enable(m_colour[c], true);
        }
        if (m_names[c])
            m_names[c]->ClearText();
    }
    if (!session)
        return;
    const i32 local = session->m_localSlot;
    // The local slot is checked before it is used as an index; outside 0 to 3 the colour becomes
    // -1, which matches none of the four below.
    const i32 localColour = local >= 0 && local < 4 ? session->m_slots[local].colour : -1;
    for (i32 c = 0; c < 4; ++c) {
        for (const QMPlaySlot& slot : session->m_slots) {
            if (!slot.inUse || slot.colour != c)
                continue;
            if (m_colour[c]) {
                // The disabled picture is switched to the pressed look before the control is
                // disabled, so a taken colour shows as held. A free one keeps the up look even
                // when it is disabled.
                m_colour[c]->SetState(KGUI_STATE_DISABLED, kColours[c].looks[2], "");
                enable(m_colour[c], false);
            }
            // Once the local player holds a colour, all four controls are disabled and he can pick
            // no other. Later rounds of the loop only disable, so this is not undone until the
            // next refresh.
            if (c == localColour)
                for (MirthwickBtn* colour : m_colour)
                    enable(colour, false);
            if (m_names[c]) {
                m_names[c]->SetText(PrintableField(slot.name, sizeof slot.name));
                show(m_names[c], true);
                toTop(m_names[c]);
            }
        }
    }
    // The host is left out because his ticks are the source of the toggles.
    if (!session->m_host)
        for (i32 row = 0; row < kNetLevelRows; ++row)
            SetLevelTick(row, session->m_levelToggles[row] != 0);
}

void CZoneChatScr::ShowLines()
{
    for (i32 i = 0; i < ChatRing::kShown; ++i)
        if (m_lines[i])
            m_lines[i]->SetText(m_chat.Shown(i));
}

void CZoneChatScr::AfterScroll()
{
    if (m_slider)
        m_slider->SetPos(ChatRing::kMaxScroll - m_chat.Scroll());
    ShowLines();
    toTop(m_slider);
}

void CZoneChatScr::ScrollTo(bool up)
{
    // The view is redrawn only if the ring reports that it moved.
    if (up ? m_chat.ScrollUp() : m_chat.ScrollDown())
        AfterScroll();
}

void CZoneChatScr::AddChatLine(const char* text)
{
    logPrintf("ScrollIndex=%d\n", ChatRing::kMaxScroll);
    // A null text becomes an empty line, and the length is bounded before the text is measured or
    // stored.
    const std::string_view line = text ? std::string_view(text, strnlen(text, kMaxNotifiedText)) : std::string_view();
    KGfxFont* font = m_chatFont;
    // The ring splits the line using this width function. Without a font every part measures 0, so
    // none counts as too wide.
    m_chat.Add(line, [font](std::string_view part) { return font ? font->GetTextWidth(part) : 0; }, kLineWidth);
    AfterScroll();
}

LRESULT CZoneChatScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // For the chat and start messages lParam carries a pointer to the text. Both go on to the base
    // class afterwards, whereas options and cancel return 1 at once.
    case kMsgChatText: AddChatLine(reinterpret_cast<const char*>(lParam)); break;
    case kMsgStartGame: StartFromHost(reinterpret_cast<const char*>(lParam)); break;
    case kMsgSlotsChanged: RefreshSlots(); break;
    case kMsgOptions:
        if (GuiManager)
            GuiManager->ShowOptionsMenu();
        return 1;
    case kMsgCancel:
        RequestQuit();
        if (GuiManager)
            GuiManager->m_done = 1;
        return 1;
    case WM_VSCROLL: {
        const u32 code = LoWord(wParam);
        // Only this room's own slider is heeded, and only for these codes. The high word is its
        // position, turned back into a scroll offset. The slider already stands there, so the
        // lines are redrawn without AfterScroll setting it again.
        if (m_slider && lParam == reinterpret_cast<LPARAM>(m_slider) && (code <= 3 || code == 5)) {
            m_chat.SetScroll(ChatRing::kMaxScroll - static_cast<i32>(HiWord(wParam)));
            logPrintf("m_ScrollIndex = %d\n", m_chat.Scroll());
            ShowLines();
            toTop(m_slider);
        }
        break;
    }
    default: break;
    }
    return CMirthwickDialog::WindowProc(msg, wParam, lParam);
}

// Both key handlers are empty on purpose of effect: the base dialog's versions do not run for keys
// that reach this window.
void CZoneChatScr::OnKeyDown(u32, u32, u32) {}

void CZoneChatScr::OnKeyUp(u32, u32, u32) {}
