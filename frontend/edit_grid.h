// A grid of ten rows and two columns of text cells (name and score on the
// high-score screen), each cell at most ten characters. A cell whose
// read-only flag is clear can be typed into while it holds the cursor; the
// grid then shows a blinking caret after its text.
//
// It tells its owner, with its own id: WM_NOTIFY code 1 after a click;
// WM_COMMAND with EN_SETFOCUS and EN_KILLFOCUS on focus changes, EN_CHANGE
// after a character is added or removed, EN_MAXTEXT when one does not fit,
// EN_RETURN for Enter; and 0x100C8 and 0x100C9 (lParam the same number) for
// the cursor keys Up and Down.
#pragma once

#include "framework/gui_window.h"

#include <string>
#include <string_view>

class KGfxFont;

class CEditGrid : public KGuiWindow {
    DECLARE_DYNCREATE(CEditGrid)
public:
    static constexpr int kRows = 10, kColumns = 2;
    static constexpr i32 kCellWidth = 190;
    static constexpr u32 KGUI_CARET_BLINK_MS = 500;

    // Takes the font's metrics: rows are the font's height and 8 pixels
    // apart; a grid made without a width or height takes its default size.
    void Setup(KGfxFont* font);
    // Keeps at most the first ten characters.
    void SetCellText(int row, int column, std::string_view text);
    const std::string& CellText(int row, int column) const;
    void SetReadOnly(int row, int column, bool readOnly);
    bool IsReadOnly(int row, int column) const;
    // The cursor's cell (clamped to the grid).
    void SetCursor(int row, int column);
    // True when the cursor's cell can be typed into.
    bool CursorEditable() const;

    void Draw(KGfxSurface& surface) override;
    void Animate() override;
    void OnKillFocus(KGuiWindow* newFocus) override;
    void OnSetFocus(KGuiWindow* oldFocus) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    // Characters 32 to 125 but '"', which the table's text form cannot hold.
    void OnChar(u32 character, u32 repeat, u32 flags) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;

    i32 m_limit = 10;
    KGfxFont* m_font = nullptr;
    bool m_readOnly[kRows][kColumns] = {};
    std::string m_text[kRows][kColumns];
    i32 m_columnWidth = 0;
    i32 m_rowHeight = 0;
    i32 m_cursorRow = 0;
    i32 m_cursorColumn = 0;
    i32 m_caretShown = 0;
    u32 m_caretTime = 0;

private:
    // Backspace and Enter, from a key down or a key up.
    bool EditKey(u32 key);
    void FocusChanged(bool gained);
    // The visible end of the cursor cell's text: leading characters dropped
    // until it fits the cell with 2 pixels to spare.
    std::string_view ShownText(int row, int column) const;
};
