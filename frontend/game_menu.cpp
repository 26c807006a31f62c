/*
 * Builds the menu's buttons and turns their commands into screen changes or an end to the front
 * end. A command is not acted on where it arrives: OnCommand posts the item back to the same
 * window, and WindowProc hands it to Choose when that message is dispatched. Start Over and Exit
 * first pass through SetConfirm, which swaps the items for a question and keeps it in m_question;
 * Yes then sends the item's command again with the code kConfirmed. ReplayAttempt needs no window
 * and works on the global player state alone.
 */
#include "frontend/game_menu.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gamedata/data_value.h"
#include "gamedata/global_data.h"
#include "gameplay/game_state.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"

IMPLEMENT_DYNCREATE(CGameMenu, CMirthwickDialog)

namespace {

// An id here has to lie between kStartOver and kReplay, because SetConfirm finds the items to hide
// by that range; one outside it would stay on screen beside a question.
struct Item {
    i32 id, x, y;
    const char* label;
};

// In a network session only Exit and the done pair are offered.
const Item kSessionlessItems[] = {
    {CGameMenu::kStartOver, 219, 89, "   Control Booth"},
    {CGameMenu::kSaveGame, 261, 127, "Save Game"},
    {CGameMenu::kLoadGame, 259, 161, "Load Game"},
    {CGameMenu::kOptions, 278, 200, "Options"},
    {CGameMenu::kHighScores, 262, 234, "High Score"},
    {CGameMenu::kAbout, 287, 270, "About"},
    {CGameMenu::kHelp, 299, 306, "Help"},
    {CGameMenu::kReplay, 278, 343, "Replay"},
};
const Item kExitItem = {CGameMenu::kExit, 296, 385, "Exit"};

constexpr const char* kStartOverText = "Are you sure you want to start over?";
constexpr const char* kExitText = "       Are you sure you want to exit?";

bool inSession()
{
    MultiplayerSession* session = GetMPlay();
    return session && session->m_inSession;
}

void show(KGuiWindow* window, bool visible)
{
    if (window && theKGuiDesktop)
        theKGuiDesktop->ShowWindow(window, visible ? 1 : 0);
}

}  // namespace

CGameMenu::CGameMenu() { UnloadWithScreen({"donebutton.res", "donebutton.a"}); }

int CGameMenu::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    if (!inSession())
        for (const Item& item : kSessionlessItems)
            CreateTextButton(this, item.id, item.x, item.y, item.label);
    CreateTextButton(this, kExitItem.id, kExitItem.x, kExitItem.y, kExitItem.label);
    m_doneButton = CreateDonePair(this, "guisound\\button", &m_donePlate);

    // The question: a line that takes no input, hidden until it is asked.
    auto* question = CreateTextButton(this, kQuestionText, 100, 213, "", WS_DISABLED);
    if (question) {
        // Both states get the font, since the line is created disabled. The text stays empty until
        // SetConfirm fills it in.
        KGfxFont* font = GuiManager ? GuiManager->GetFont15Up() : nullptr;
        question->SetState(KGUI_STATE_NORMAL, font, "", "");
        question->SetState(KGUI_STATE_DISABLED, font, "", "");
    }
    CreateTextButton(this, kYes, 241, 273, "Yes", WS_TABSTOP);
    CreateTextButton(this, kNo, 341, 275, "No", WS_TABSTOP);
    // This comes last because it walks the children made above, hides the question panel and gives
    // the focus to m_doneButton.
    SetConfirm(kNoQuestion);
    return 0;
}

i32 CGameMenu::OnInitDialog()
{
    if (m_doneButton && theKGuiDesktop)
        theKGuiDesktop->SetFocus(m_doneButton);
    return CMirthwickDialog::OnInitDialog();
}

void CGameMenu::SetConfirm(int question)
{
    m_question = question;
    const bool asking = question != kNoQuestion;
    if (asking) {
        if (auto* text = dynamic_cast<MirthwickTextBtn*>(GetDlgItem(this, kQuestionText))) {
            // Laid out afresh, so that each question gets the width it needs.
            if (theKGuiDesktop)
                theKGuiDesktop->SetWindowPos(text, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
            text->SetText(question == kStartOverQuestion ? kStartOverText : kExitText);
        }
    }
    // The items, the done pair (both windows of id 10000) and the question
    // panel take turns.
    for (KGuiWindow* child = m_firstChild; child; child = child->m_nextSibling) {
        // Children with other ids keep whatever visibility they have.
        const i32 id = child->m_id;
        if (id == kQuestionText || id == kYes || id == kNo)
            show(child, asking);
        else if ((id >= kStartOver && id <= kReplay) || id == kDoneItemId)
            show(child, !asking);
    }
    if (!theKGuiDesktop)
        return;
    // No, the answer that changes nothing, takes the focus when a question appears.
    if (asking)
        theKGuiDesktop->SetFocus(GetDlgItem(this, kNo));
    else if (m_doneButton)
        theKGuiDesktop->SetFocus(m_doneButton);
}

LRESULT CGameMenu::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const i32 id = static_cast<i32>(LoWord(wParam));
    const u32 code = HiWord(wParam);
    switch (id) {
    // Any code other than kConfirmed only raises the question, so the button itself cannot start
    // over or exit at once.
    case kStartOver:
        if (code == kConfirmed)
            Post(kStartOver);
        else
            SetConfirm(kStartOverQuestion);
        break;
    case kExit:
        if (code == kConfirmed)
            Post(kExit);
        else
            SetConfirm(kExitQuestion);
        break;
    case kSaveGame:
    case kLoadGame:
    case kOptions:
    case kHighScores:
    case kAbout:
    case kHelp:
    case kReplay:
    case kDoneItemId: Post(id); break;
    case kYes:
        if (theKGuiDesktop && (m_question == kStartOverQuestion || m_question == kExitQuestion)) {
            const i32 confirmed = m_question == kStartOverQuestion ? kStartOver : kExit;
            // For Exit the parameter is 8 << 16 | 6 = 0x80006, which OnCommand splits back into
            // code 8 and id 6, and so posts the item instead of asking again.
            theKGuiDesktop->SendMessage(this, WM_COMMAND, static_cast<WPARAM>(kConfirmed << 16 | confirmed),
                                        reinterpret_cast<LPARAM>(this));
        }
        break;
    case kNo:
        // A question asked straight from play (F9, F10) goes back to play.
        if (GuiManager && GuiManager->m_openedDirectly)
            GuiManager->m_done = 1;
        else
            SetConfirm(kNoQuestion);
        break;
    default: break;
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

bool CGameMenu::OnCancel()
{
    // Esc sends the command of the No button rather than calling SetConfirm, so that a question
    // opened straight from play also goes back to play. Returning true makes ProcessInput drop the
    // key instead of posting it as a key-up.
    if (m_question == kNoQuestion)
        return CMirthwickDialog::OnCancel();
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, WM_COMMAND, static_cast<WPARAM>(kNo), reinterpret_cast<LPARAM>(this));
    return true;
}

// Posting lets the button's command finish before Choose runs: a choice such as Options goes
// through Launch, which destroys this menu.
void CGameMenu::Post(i32 item)
{
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, item);
}

LRESULT CGameMenu::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kMsgScreenItem)
        return CMirthwickDialog::WindowProc(msg, wParam, lParam);
    Choose(static_cast<i32>(lParam));
    return 1;
}

// The manager's Show calls close this window on their way, so nothing after them may use the
// menu's members. Setting m_done without a QuitReason, as the done pair does, just ends the menu.
void CGameMenu::Choose(i32 item)
{
    CGuiManager* manager = GuiManager;
    if (!manager)
        return;
    switch (item) {
    case kStartOver:
        // Play ends and the main menu comes back.
        manager->m_done = 1;
        QuitReason = QUIT_TO_MENU;
        CurrentLevelName[0] = '\0';
        break;
    case kSaveGame: manager->ShowLoadGameScr(true); break;
    case kLoadGame: manager->ShowLoadGameScr(false); break;
    case kOptions: manager->ShowOptionsMenu(); break;
    case kHighScores: manager->ShowHighScores(false); break;
    case kAbout: manager->ShowAboutScr(); break;
    case kExit: manager->ShowExitScr(); break;
    case kHelp: manager->ShowHelpScr(); break;
    case kReplay:
        manager->m_done = 1;
        ReplayAttempt();
        break;
    case kDoneItemId: manager->m_done = 1; break;
    default: break;
    }
}

void ReplayAttempt()
{
    // With energy 40 and 2 lives, the lives go to 3 and the energy to 0, so the death that follows
    // takes back the life added here. With 0 lives and energy left, the result is 1 and the
    // attempt still restarts. At 0 lives and 0 energy nothing is added, and the game-over part
    // below runs.
    Tplayer& player = LocalPlayer;
    if (player.m_health > 0)
        ++player.m_lives;
    // The level takes him for dead and starts the attempt again.
    player.m_health = 0;
    if (player.m_lives >= 1)
        return;
    if (GlobalDataManager* store = GetGlobalData())
        store->Set("game", "over", DataValue::FromBool(true));
    if (NumLocalPlayers > 1) {
        // The level ends and the turn passes (not a saved game to load:
        // LoadSlot stays 0).
        QuitReason = QUIT_LEVEL_COMPLETE;
        HotSeatChange = 1;
    }
}
