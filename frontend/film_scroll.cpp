/*
 * Scrolls a ring of row windows over a longer ring of save slots. m_ringOffset tells which window
 * is the top row and m_slotOffset which slot it shows, so a scroll reuses windows instead of
 * making new ones. Step starts a scroll through Play, ShowFrame moves the rows while the animation
 * runs, and Animate sees it end, turns both offsets and lets SeatRows put rows and labels right.
 * Names are edited in m_names, and Enter in the name edit is passed to the owner as this control's
 * command.
 */
#include "frontend/film_scroll.h"

#include "framework/bitmap_font.h"
#include "framework/gui_button.h"
#include "framework/gui_desktop.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_edit.h"
#include "frontend/screen_ids.h"
#include "gamedata/save_load_manager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFilmScroll, AnimWindow)

namespace {

constexpr u32 kKeypadUp = 0x26, kKeypadDown = 0x28;
constexpr u32 kScrollFrameDelay = 10;
constexpr i32 kMiddle = 2;

// The remainder in C++ keeps the sign of the value, so the count is added and the remainder taken
// again: wrap(-1, 12) is 11, and wrap(12, 12) is 0. The count must be positive.
i32 wrap(i32 value, i32 count) { return ((value % count) + count) % count; }

}  // namespace

CFilmScroll::CFilmScroll() : m_manager(GetSaveLoadManager()) {}

std::string CFilmScroll::StorableName(std::string_view name)
{
    std::string kept;
    for (char c : name)
        if (c != '"' && static_cast<i32>(kept.size()) < kNameLimit)
            kept.push_back(c);
    return kept;
}

int CFilmScroll::OnCreate(KGuiCreateParams* params)
{
    AnimWindow::OnCreate(params);
    KGfxBitmapFont* font = GuiManager ? GuiManager->GetFont13Up() : nullptr;
    KGfxBitmapFont* lit = GuiManager ? GuiManager->GetFont13Up2() : nullptr;
    // The manager numbers its slots from 1, while m_names and the rest of this class count from 0.
    for (i32 i = 0; i < kSlots; ++i)
        m_names[i] = m_manager ? m_manager->GetSlotName(i + 1) : std::string();
    KGfxFontMetrics metrics;
    if (font)
        font->GetMetrics(metrics);
    m_rowHeight = metrics.lineHeight + 4;
    for (int k = 0; k < kRows; ++k) {
        const i32 y = kTopY + kRowPitch * k;
        auto* row = static_cast<KGuiTextButton*>(CreateWindowOfClass(RUNTIME_CLASS(KGuiTextButton), WS_EX_TRANSPARENT,
                                                                     WS_VISIBLE, {kRowX, y, kRowX + kRowWidth, y + m_rowHeight}, this, 1));
        m_rows[k] = row;
        if (!row)
            continue;
        row->SetFonts(font, lit);
        // Both offsets start at 0, so row k shows slot k and the middle row starts on index 2.
        row->SetText(m_names[k]);
    }
    m_rowWidth = kRowWidth;
    m_ringOffset = 0;
    m_slotOffset = 0;
    SetRowState(m_rows[kMiddle], KGUI_STATE_HOVER);
    // The edit is made without WS_VISIBLE and stays hidden until ShowEdit. Its top of 220 is the
    // middle row's place: -20 + 120 * 2.
    m_nameEdit = static_cast<MirthwickEdit*>(CreateWindowOfClass(RUNTIME_CLASS(MirthwickEdit), WS_EX_TRANSPARENT, WS_BORDER | WS_TABSTOP,
                                                                 {kRowX, 220, kRowX + kRowWidth, 240}, this, kNameEditId));
    if (m_nameEdit)
        m_nameEdit->Setup(font, kNameLimit);
    return 0;
}

void CFilmScroll::SetRowState(KGuiTextButton* row, i32 state)
{
    if (!row)
        return;
    row->m_state = state;
    row->Invalidate();
}

i32 CFilmScroll::GetCurrentSlot() const { return wrap(m_slotOffset + kMiddle, kSlots); }

void CFilmScroll::SelectSlot(i32 index)
{
    // The offset belongs to the top row, two slots before the middle one. Index 0 gives (0 + 12 -
    // 2) % 12 = 10, and GetCurrentSlot turns that back into (10 + 2) % 12 = 0.
    m_slotOffset = wrap(index + kSlots - kMiddle, kSlots);
    SeatRows();
}

std::string CFilmScroll::GetSlotName(i32 index) const
{
    return index >= 0 && index < kSlots ? m_names[index] : std::string();
}

void CFilmScroll::ShowEdit()
{
    if (!m_nameEdit || !theKGuiDesktop)
        return;
    m_nameEdit->SetText(StorableName(m_names[GetCurrentSlot()]));
    if (KGuiTextButton* middle = Row(kMiddle))
        theKGuiDesktop->ShowWindow(middle, 0);
    theKGuiDesktop->ShowWindow(m_nameEdit, 1);
    theKGuiDesktop->SetFocus(m_nameEdit);
}

void CFilmScroll::HideEdit()
{
    if (!m_nameEdit || !theKGuiDesktop)
        return;
    m_nameEdit->SetText("");
    if (KGuiTextButton* middle = Row(kMiddle))
        theKGuiDesktop->ShowWindow(middle, 1);
    theKGuiDesktop->ShowWindow(m_nameEdit, 0);
}

void CFilmScroll::BeginNameEdit()
{
    // The mode outlasts a scroll: Play hides the edit when the rows start to move, and Animate
    // shows it again with the new slot's name.
    m_editMode = true;
    ShowEdit();
}

void CFilmScroll::CommitName()
{
    if (!m_nameEdit)
        return;
    const std::string name = StorableName(m_nameEdit->Text());
    // Only the reel's own copy and the row's label change here; m_manager is not told.
    m_names[GetCurrentSlot()] = name;
    if (KGuiTextButton* middle = Row(kMiddle))
        middle->SetText(name);
}

void CFilmScroll::Play(i32 from, i32 to)
{
    m_direction = from <= to ? 1 : 0;
    m_scrollPending = true;
    // The top row's window is the spare. Towards later slots it jumps below the last row and takes
    // the slot after it: with m_slotOffset at 0, slot 5 at y = -20 + 600 = 580. Towards earlier
    // slots it keeps its place and slot, and the bottom window becomes the new top row when
    // Animate turns the ring.
    KGuiTextButton* spare = m_rows[m_ringOffset];
    if (spare && theKGuiDesktop) {
        if (m_direction == 0) {
            // The slot that comes in from below.
            theKGuiDesktop->MoveWindow(spare, kRowX, kTopY + kRowPitch * kRows, m_rowWidth, m_rowHeight);
            spare->SetText(m_names[wrap(m_slotOffset + kRows, kSlots)]);
        } else {
            theKGuiDesktop->MoveWindow(spare, kRowX, kTopY, m_rowWidth, m_rowHeight);
            spare->SetText(m_names[m_slotOffset]);
        }
    }
    SetRowState(Row(kMiddle), KGUI_STATE_NORMAL);
    if (m_editMode)
        HideEdit();
    AnimWindow::Play(from, to);
}

void CFilmScroll::ScrollRows(i32 step)
{
    if (!theKGuiDesktop)
        return;
    for (KGuiTextButton* row : m_rows) {
        if (!row)
            continue;
        const RECT& r = row->m_windowRect;
        const i32 y = m_direction == 0 ? r.top - step : r.top + step;
        theKGuiDesktop->MoveWindow(row, kRowX, y, r.right - r.left, r.bottom - r.top);
    }
}

void CFilmScroll::ShowFrame()
{
    // Frames shown outside a scroll must leave the rows where they are, hence both tests.
    if (m_scrollPending && IsPlaying())
        ScrollRows(kScrollStep);
    AnimWindow::ShowFrame();
}

void CFilmScroll::SeatRows()
{
    // A scroll moves the rows 16 steps of 8 pixels while they stand 120
    // apart; they are put back on the grid once it has ended.
    for (int k = 0; k < kRows; ++k) {
        KGuiTextButton* row = Row(k);
        if (!row)
            continue;
        if (theKGuiDesktop)
            theKGuiDesktop->MoveWindow(row, kRowX, kTopY + kRowPitch * k, m_rowWidth, m_rowHeight);
        row->SetText(m_names[wrap(m_slotOffset + k, kSlots)]);
    }
}

void CFilmScroll::Animate()
{
    AnimWindow::Animate();
    // The work below runs once per scroll, on the first call that finds the animation stopped;
    // clearing m_scrollPending ends it.
    if (IsPlaying() || !m_scrollPending)
        return;
    // From offsets 0 and 0, a scroll to a later slot gives ring 1 and slot 1, so the middle goes
    // from index 2 to 3. A scroll to an earlier one gives ring 4 and slot 11, and the middle
    // becomes 13 % 12 = 1.
    if (m_direction == 0) {
        m_ringOffset = wrap(m_ringOffset + 1, kRows);
        m_slotOffset = wrap(m_slotOffset + 1, kSlots);
    } else {
        m_ringOffset = wrap(m_ringOffset + kRows - 1, kRows);
        m_slotOffset = wrap(m_slotOffset + kSlots - 1, kSlots);
    }
    // The offsets must be turned before this, since Row and the labels are worked out from them.
    // ShowEdit comes last because it hides the new middle row and reads the new current slot.
    SeatRows();
    SetRowState(Row(kMiddle), KGUI_STATE_HOVER);
    m_scrollPending = false;
    if (m_editMode)
        ShowEdit();
}

void CFilmScroll::Step(int direction)
{
    // A step asked for during a scroll is dropped, not queued. Starting another would move the
    // spare row again before the offsets had caught up.
    if (IsPlaying())
        return;
    // Play reads the direction from the order of the frames: 0 to 15 leads to earlier slots, 15 to
    // 0 to later ones.
    if (direction < 0)
        Play(0, 15);
    else
        Play(15, 0);
    SetFrameDelay(kScrollFrameDelay);
}

void CFilmScroll::OnKeyUp(u32 key, u32, u32)
{
    if (key == kKeypadUp)
        Step(-1);
    else if (key == kKeypadDown)
        Step(1);
}

LRESULT CFilmScroll::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgScreenItem || msg == kMsgScreenItem2) {
        Step(msg == kMsgScreenItem ? -1 : 1);
        return 1;
    }
    return AnimWindow::WindowProc(msg, wParam, lParam);
}

LRESULT CFilmScroll::OnCommand(WPARAM wParam, LPARAM)
{
    if (LoWord(wParam) != kNameEditId)
        return 0;
    const u32 code = HiWord(wParam);
    // Enter leaves the name uncommitted here and only tells the owner. For a change, the text set
    // again holds no quote, so a further EN_CHANGE caused by SetText would not enter the branch a
    // second time.
    if (code == kEditEnterCode) {
        if (theKGuiDesktop && m_owner)
            theKGuiDesktop->SendMessage(m_owner, WM_COMMAND, static_cast<WPARAM>(m_id), reinterpret_cast<LPARAM>(this));
    } else if (code == EN_CHANGE && m_nameEdit && m_nameEdit->Text().find('"') != std::string::npos) {
        // The index file keeps names between quotes, with no escapes.
        m_nameEdit->SetText(StorableName(m_nameEdit->Text()));
    }
    return 0;
}
