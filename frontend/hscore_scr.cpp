/*
 * Loads the stored table into a grid of ten read-only rows and, in name-entry mode, inserts a new
 * total, opens that one row for typing and saves. OnCreate has to run before SetMode, because name
 * entry works on the table that CreateControls loads, and SetPlayer has to come before SetMode,
 * which reads m_players. From there BeginNameEntry calls InsertScore, OnCommand takes the grid's
 * edits, and StoreName writes the typed name. m_entryRow links these steps and is -1 when no row
 * is being entered. m_names and m_scores copy the table's texts so that rows can be shifted. The
 * screen ends by posting a message to itself, which WindowProc turns into End.
 */
#include "frontend/hscore_scr.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "frontend/anim_window.h"
#include "frontend/create_window.h"
#include "frontend/edit_grid.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/resource_name.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gamedata/cd_player.h"
#include "gamedata/data_store.h"
#include "gameplay/game_state.h"

#include <string>

IMPLEMENT_DYNCREATE(CHScoreScr, CMirthwickDialog)

namespace {

constexpr i32 kGridX = 240, kGridY = 145;
constexpr i32 kSignX = 178, kSignY = 49;
constexpr i32 kAnimationLastFrame = 2;
constexpr u32 kEntryFrameDelay = 300;
// A preset name longer than this has had a character typed after it.
constexpr size_t kPresetLength = 7;

// Both signs are created at the same spot with no size. SetMode sizes them once their pictures are
// set, and ShowSigns shows one at a time.
KGuiWindow* createSign(KGuiWindow* screen)
{
    return CreateWindowOfClass(RUNTIME_CLASS(KGuiWindow), WS_EX_TRANSPARENT, WS_VISIBLE, {kSignX, kSignY, 0, 0}, screen,
                               CHScoreScr::kGridId);
}

std::string scoreText(const DataStore& table, int rank)
{
    // A missing entry gives back the default itself, so it must outlive the
    // reference.
    const DataValue none = DataValue::FromString("");
    const DataValue& value = table.Get(kHighScoreSection, std::to_string(rank), none);
    // The table can hold a score as a number or as text; both become text, the form that the grid
    // and m_scores use.
    return value.Type() == DataType::Int ? std::to_string(value.AsInt()) : value.AsString();
}

}  // namespace

CHScoreScr::CHScoreScr() { UnloadWithScreen({"donebutton.res", "donebutton.a"}); }

CHScoreScr::~CHScoreScr() = default;

int CHScoreScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    for (int r = 0; r < kHighScoreEntries; ++r) {
        m_names[r].clear();
        m_scores[r].clear();
    }
    // Starts with no size; SetMode fits it to its content after choosing the animation.
    m_animation = static_cast<AnimWindow*>(
        CreateWindowOfClass(RUNTIME_CLASS(AnimWindow), WS_EX_TRANSPARENT, WS_VISIBLE, {0, 0, 0, 0}, this, kGridId));
    m_nameSign = createSign(this);
    m_highScoreSign = createSign(this);
    CreateControls();
    return 0;
}

void CHScoreScr::CreateControls()
{
    m_table = std::make_unique<DataStore>(kHighScoreFolder, kHighScoreFile);
    // The result is kept because each later save depends on it: it decides whether the old file is
    // first set aside or must not be written at all. After a successful save it becomes Read, so
    // the new file is not treated as damaged next time.
    m_loaded = LoadHighScoreTable(*m_table);
    // Without a file the built-in table is written, so that the file holds
    // what the screen shows.
    if (m_loaded == HighScoreFile::Missing && SaveHighScoreTable(*m_table, m_loaded))
        m_loaded = HighScoreFile::Read;
    m_done = CreateDonePair(this, "guisound\\button", &m_doneBackground);
    m_grid = static_cast<CEditGrid*>(CreateWindowOfClass(RUNTIME_CLASS(CEditGrid), WS_EX_TRANSPARENT, WS_VISIBLE,
                                                         {kGridX, kGridY, 0, 0}, this, kGridId));
    if (m_grid) {
        m_grid->Setup(GuiManager ? GuiManager->GetFont13Up() : nullptr);
        FillGrid();
    }
    // Done has the focus at first; BeginNameEntry moves it to the grid when there is a row to type
    // in.
    FocusPart(m_done);
}

void CHScoreScr::FillGrid()
{
    // Rows count from 0 and ranks from 1, so row 0 shows rank 1 and row 9 shows rank 10.
    for (int r = 0; r < kHighScoreEntries; ++r) {
        m_names[r] = HighScoreNameOf(*m_table, r + 1);
        m_scores[r] = scoreText(*m_table, r + 1);
        if (!m_grid)
            continue;
        m_grid->SetCellText(r, 0, m_names[r]);
        m_grid->SetCellText(r, 1, m_scores[r]);
        m_grid->SetReadOnly(r, 0, true);
        m_grid->SetReadOnly(r, 1, true);
    }
}

void CHScoreScr::SetMode(i32 mode)
{
    m_mode = mode;
    // As bits, 1 and 2 are also the player's own number, so they can be used directly; 3 means
    // both players enter, one after the other.
    if (m_players == 1 || m_players == 2) {
        m_enteringPlayer = m_players;
    } else if (m_players == 3) {
        m_twoEntries = true;
        // Player 2 goes first only with a strictly higher total; at 500 to 500 player 1 does.
        m_player2First = GetTotalScore(2) > GetTotalScore(1);
        m_enteringPlayer = m_player2First ? 2 : 1;
    }
    if (m_mode == kNameEntryMode) {
        m_background = "ehscore:Iehscorescr_bkg";
        SetImageElement(0, m_background.c_str());
        // Has to come before ShowSigns, which chooses the sign by the m_entryRow set here.
        BeginNameEntry();
        if (m_nameSign) {
            m_nameSign->SetImageElement(KGUI_ALL_STATES, "ehscore:Iehscorename");
            m_nameSign->SizeToContent();
        }
        if (m_highScoreSign) {
            m_highScoreSign->SetImageElement(KGUI_ALL_STATES, "ehscore:Iehscore");
            m_highScoreSign->SizeToContent();
        }
        ShowSigns();
        if (m_animation) {
            m_animation->SetAnimation("ehscore:Aehscorescr");
            m_animation->SetFrameDelay(kEntryFrameDelay);
        }
    } else {
        m_background = "hscorescr:Ihscorescr_bkg";
        SetImageElement(KGUI_ALL_STATES, m_background.c_str());
        if (m_animation)
            m_animation->SetAnimation("hscorescr:Ahscorescr");
    }
    if (m_animation) {
        m_animation->SizeToContent();
        m_animation->Play(0, kAnimationLastFrame);
    }
    Invalidate();
}

std::string CHScoreScr::MissingPicture() const
{
    // The cast gives null for an element of another kind, which then counts as a missing picture
    // just as an element without an image does.
    const auto* visual = dynamic_cast<const KGuiElementImage*>(GetElement(0));
    if (!m_background.empty() && (!visual || !visual->m_image))
        return "has no background: " + m_background + " is not in " + ResourcePackageOf(m_background) +
               ", which is missing or damaged";
    const std::string why = m_animation ? m_animation->WhyNothingToPlay(0, kAnimationLastFrame) : "";
    return why.empty() ? why : "has no animation: " + why;
}

void CHScoreScr::ShowSigns()
{
    ShowPart(m_nameSign, m_entryRow >= 0);
    ShowPart(m_highScoreSign, m_entryRow < 0);
}

void CHScoreScr::BeginNameEntry()
{
    // InsertScore ends in FillGrid, which locks every cell, so the entry cell can be unlocked only
    // after it.
    InsertScore(m_enteringPlayer);
    if (m_entryRow < 0 || !m_grid)
        return;
    m_grid->SetReadOnly(m_entryRow, 0, false);
    m_grid->SetCursor(m_entryRow, 0);
    FocusPart(m_grid);
    m_grid->SetCellText(m_entryRow, 0, NumLocalPlayers > 1 ? "Player" + std::to_string(m_enteringPlayer) : "");
}

void CHScoreScr::InsertScore(i32 player)
{
    const i32 total = GetTotalScore(player);
    m_entryRow = -1;
    for (int r = 0; r < kHighScoreEntries; ++r) {
        // The comparison is strict, so an equal score keeps its place: with 900, 500, 500, 300 in
        // the table, a total of 500 goes into row 3, below both equals.
        if (HighScoreOf(*m_table, r + 1) < total) {
            m_entryRow = r;
            break;
        }
    }
    // No place was earned. With two entrants this closes the screen: the higher total goes first,
    // so if it fails the other cannot place either, and if the second fails the first has already
    // finished.
    if (m_entryRow < 0) {
        if (m_players == 3 && theKGuiDesktop)
            theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
        return;
    }
    // Moves each entry below the new one down a rank, reading from the copies, which still hold
    // the old rows. For entry row 7, rank 10 takes row 8 and rank 9 takes row 7; the old rank 10
    // drops out. For entry row 9 nothing moves.
    for (int r = kHighScoreEntries - 1; r > m_entryRow; --r) {
        m_table->Set(kHighScoreNameSection, std::to_string(r + 1), DataValue::FromString(m_names[r - 1]));
        m_table->Set(kHighScoreSection, std::to_string(r + 1), DataValue::FromString(m_scores[r - 1]));
    }
    // The new score goes in with a name of its own, so that the table never
    // pairs it with the name of the entry it pushed down.
    m_table->Set(kHighScoreNameSection, std::to_string(m_entryRow + 1), DataValue::FromString(kUnknownName));
    m_table->Set(kHighScoreSection, std::to_string(m_entryRow + 1), DataValue::FromString(std::to_string(total)));
    if (SaveHighScoreTable(*m_table, m_loaded))
        m_loaded = HighScoreFile::Read;
    // Brings the copies up to date too, so that a second entrant shifts the rows as they now
    // stand.
    FillGrid();
}

void CHScoreScr::StoreName()
{
    // Return has already stored the name and set the row to -1, so a later Done does not store it
    // again.
    if (m_entryRow < 0)
        return;
    std::string name = m_grid ? m_grid->CellText(m_entryRow, 0) : "";
    if (name.empty())
        name = kUnknownName;
    m_table->Set(kHighScoreNameSection, std::to_string(m_entryRow + 1), DataValue::FromString(name));
    if (SaveHighScoreTable(*m_table, m_loaded))
        m_loaded = HighScoreFile::Read;
    // Without this, the second entrant's shift would write "UNKNOWN" back over the typed name.
    m_names[m_entryRow] = name;
}

void CHScoreScr::ReplacePresetName(i32 row)
{
    if (!m_grid || row < 0 || row >= kHighScoreEntries)
        return;
    const std::string text = m_grid->CellText(row, 0);
    // Typing B after "Player1" gives "Player1B", 8 characters, and only "B" stays. Deleting a
    // character gives "Player", 6 characters, and the cell is emptied.
    m_grid->SetCellText(row, 0, text.size() > kPresetLength ? text.substr(text.size() - 1) : "");
    m_defaultNamePending = false;
}

LRESULT CHScoreScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const i32 id = static_cast<i32>(LoWord(wParam));
    const u32 code = HiWord(wParam);
    // The grid tells with its own id; rows 0 to 9 may also be controls of
    // the template.
    const bool fromRow = (id >= 0 && id < kHighScoreEntries) || id == kGridId;
    if (id == kDoneItemId) {
        OnDone();
    } else if (fromRow && code == EN_RETURN) {
        // The name must be stored before the row is reset, because StoreName finds its cell
        // through m_entryRow.
        StoreName();
        m_entryRow = -1;
        ShowSigns();
        FocusPart(m_done);
    } else if (fromRow && code == EN_CHANGE && NumLocalPlayers > 1 && m_defaultNamePending) {
        // The grid's id does not tell the row, so the entry row is used; if that is -1,
        // ReplacePresetName ignores it.
        ReplacePresetName(id == kGridId ? m_entryRow : id);
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

void CHScoreScr::OnDone()
{
    if (m_mode == kNameEntryMode) {
        StoreName();
        // In a game of two, the second entrant follows the first.
        const i32 first = m_player2First ? 2 : 1;
        // True only for the first entrant's Done. 3 - first then gives the other player (1 becomes
        // 2, 2 becomes 1), so the next Done falls through and ends the screen.
        if (m_twoEntries && m_enteringPlayer == first) {
            m_enteringPlayer = 3 - first;
            m_entryRow = -1;
            m_defaultNamePending = true;
            BeginNameEntry();
            ShowSigns();
            return;
        }
    }
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
}

void CHScoreScr::End()
{
    StopCdMusic();
    if (!GuiManager)
        return;
    if (m_mode == kNameEntryMode)
        GuiManager->m_done = 1;
    else
        GuiManager->ShowMainMenu();
}

LRESULT CHScoreScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    // Both messages stop here, whether or not they end the screen. The 0 posted by OnDone and
    // InsertScore differs from kMsgScreenItem and so reaches End.
    if (msg == kMsgScreenItem || msg == kMsgScreenItem2) {
        // The grid's cursor keys carry their own number; only the screen's
        // own 0x100C8 ends it.
        if (msg == kMsgScreenItem && lParam != static_cast<LPARAM>(kMsgScreenItem))
            End();
        return 1;
    }
    return CMirthwickDialog::WindowProc(msg, wParam, lParam);
}

void CHScoreScr::Animate()
{
    // The check keeps an animation that is still running from being started over.
    if (m_animation && !m_animation->IsPlaying())
        m_animation->Play(0, kAnimationLastFrame);
    CMirthwickDialog::Animate();
}
