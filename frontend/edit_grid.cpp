/*
 * Holds a table of short texts, draws it and edits the one cell under the cursor. Setup must
 * supply the font before anything is drawn; it also fixes the row height that drawing and mouse
 * hits share. Keys and characters change m_text directly, and CommandOwner then tells the owner,
 * which can read the result with CellText. Typing, the caret and the cursor keys all depend on
 * CursorEditable, so a read-only cursor cell ignores the keyboard.
 */
#include "frontend/edit_grid.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_edit.h"
#include "framework/gui_element.h"
#include "framework/surface.h"
#include "frontend/screen_ids.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CEditGrid, KGuiWindow)

namespace {

const std::string kNoText;

bool inGrid(int row, int column) { return row >= 0 && row < CEditGrid::kRows && column >= 0 && column < CEditGrid::kColumns; }

}  // namespace

void CEditGrid::Setup(KGfxFont* font)
{
    m_font = font;
    KGfxFontMetrics metrics;
    if (font)
        font->GetMetrics(metrics);
    m_rowHeight = metrics.lineHeight + 8;
    // This width serves the default size only; cells are drawn and hit at steps of kCellWidth.
    // With a nominal width of 12 and a spacing of 1 it is 10 * 13 + 190 = 320, and the default
    // grid is 2 * 320 - 190 = 450 wide.
    m_columnWidth = 10 * (metrics.nominalWidth + (font ? font->GetSpacing() : 0)) + kCellWidth;
    RECT client;
    GetClientSize(&client);
    i32 width = client.right, height = client.bottom;
    if (width && height)
        return;
    if (!width)
        width = 2 * m_columnWidth - kCellWidth;
    // The last row needs no gap below it: a line height of 16 gives rows of 24 and a grid of 10 *
    // 24 - 8 = 232.
    if (!height)
        height = kRows * m_rowHeight - 8;
    if (theKGuiDesktop)
        theKGuiDesktop->SetWindowPos(this, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void CEditGrid::SetCellText(int row, int column, std::string_view text)
{
    if (!inGrid(row, column))
        return;
    m_text[row][column].assign(text.substr(0, static_cast<size_t>(m_limit)));
    Invalidate();
}

const std::string& CEditGrid::CellText(int row, int column) const
{
    // The result is a reference, so a cell outside the grid answers with a shared empty string
    // that outlives the call.
    return inGrid(row, column) ? m_text[row][column] : kNoText;
}

void CEditGrid::SetReadOnly(int row, int column, bool readOnly)
{
    if (inGrid(row, column))
        m_readOnly[row][column] = readOnly;
    Invalidate();
}

// A cell outside the grid counts as read-only, which keeps the editing code away from it.
bool CEditGrid::IsReadOnly(int row, int column) const { return !inGrid(row, column) || m_readOnly[row][column]; }

void CEditGrid::SetCursor(int row, int column)
{
    m_cursorRow = std::clamp(row, 0, kRows - 1);
    m_cursorColumn = std::clamp(column, 0, kColumns - 1);
    Invalidate();
}

bool CEditGrid::CursorEditable() const { return !IsReadOnly(m_cursorRow, m_cursorColumn); }

// The result is a view into m_text and holds only until that cell changes. The row and column are
// not checked here, so callers must pass a cell of the grid.
std::string_view CEditGrid::ShownText(int row, int column) const
{
    std::string_view text = m_text[row][column];
    if (row != m_cursorRow || column != m_cursorColumn || !CursorEditable() || !m_font)
        return text;
    // Dropping from the front keeps the end in sight, where typing happens. A text 194 pixels wide
    // loses characters until it measures 188 or less.
    while (!text.empty() && m_font->GetTextWidth(text) + 2 > kCellWidth)
        text.remove_prefix(1);
    return text;
}

void CEditGrid::Draw(KGfxSurface& surface)
{
    KGuiWindow::Draw(surface);
    if (!m_font)
        return;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            m_font->DrawText(surface, ShownText(row, column), column * kCellWidth, row * m_rowHeight, 0);
    if (!CursorEditable() || !m_caretShown)
        return;
    KGfxFontMetrics metrics;
    m_font->GetMetrics(metrics);
    // ShownText leaves at most 188 pixels of text, so the caret starts no further than 189 and
    // stays inside its 190-pixel cell.
    const i32 x = m_cursorColumn * kCellWidth + m_font->GetTextWidth(ShownText(m_cursorRow, m_cursorColumn)) + 1;
    const i32 y = m_cursorRow * m_rowHeight;
    KGuiDrawCaret(surface, x, y, metrics.lineHeight);
}

void CEditGrid::Animate()
{
    KGuiWindow::Animate();
    if (!theKGuiDesktop || theKGuiDesktop->GetFocus() != this || !CursorEditable())
        return;
    const u32 now = KGuiTickCount();
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (now - m_caretTime > KGUI_CARET_BLINK_MS) {
        m_caretShown ^= 1;
        m_caretTime = now;
        Invalidate();
    }
}

void CEditGrid::FocusChanged(bool gained)
{
    // The caret shows at once on gaining the focus, and restarting the time gives it a full period
    // before its first blink.
    m_caretShown = gained ? 1 : 0;
    m_caretTime = KGuiTickCount();
    Invalidate();
    CommandOwner(gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

void CEditGrid::OnSetFocus(KGuiWindow*) { FocusChanged(true); }

void CEditGrid::OnKillFocus(KGuiWindow*) { FocusChanged(false); }

bool CEditGrid::EditKey(u32 key)
{
    if (key == VK_BACK) {
        std::string& text = m_text[m_cursorRow][m_cursorColumn];
        if (!text.empty())
            text.pop_back();
        Invalidate();
        CommandOwner(EN_CHANGE);
        return true;
    }
    if (key == VK_RETURN) {
        CommandOwner(EN_RETURN);
        return true;
    }
    // False tells OnKeyUp that the key was not an editing key and may still be a cursor key.
    return false;
}

void CEditGrid::OnKeyDown(u32 key, u32, u32)
{
    if (CursorEditable())
        EditKey(key);
}

void CEditGrid::OnKeyUp(u32 key, u32, u32)
{
    if (!CursorEditable() || EditKey(key) || !theKGuiDesktop)
        return;
    if (key == (VK_UP | kExtendedKey))
        theKGuiDesktop->SendMessage(m_owner, kMsgScreenItem, 0, static_cast<LPARAM>(kMsgScreenItem));
    else if (key == (VK_DOWN | kExtendedKey))
        theKGuiDesktop->SendMessage(m_owner, kMsgScreenItem2, 0, static_cast<LPARAM>(kMsgScreenItem2));
}

void CEditGrid::OnChar(u32 character, u32, u32)
{
    // Printable ASCII and the letters of Latin-1 (ü, é, ß), one byte each.
    const bool printable = (character >= 32 && character <= 125) || (character >= 0xA0 && character <= 0xFF);
    if (!CursorEditable() || !printable || character == '"')
        return;
    std::string& text = m_text[m_cursorRow][m_cursorColumn];
    // With a limit of 10, a cell of nine characters takes one more (9 + 1 = 10); a cell of ten
    // refuses it and stays as it was.
    if (static_cast<i32>(text.size()) + 1 > m_limit) {
        CommandOwner(EN_MAXTEXT);
        return;
    }
    text.push_back(static_cast<char>(character));
    Invalidate();
    CommandOwner(EN_CHANGE);
}

void CEditGrid::OnLButtonDown(u32, i32 x, i32 y)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
    // Before Setup the row height is 0, and the test avoids dividing by it. With rows of 24, a
    // click at (200, 50) picks row 2, column 1; clicks past the last row or column pick the last
    // one.
    const i32 row = m_rowHeight > 0 ? y / m_rowHeight : 0;
    SetCursor(std::min(row, kRows - 1), std::min(x / kCellWidth, kColumns - 1));
    NotifyOwner(KGUI_NOTIFY_CLICKED, nullptr);
}
