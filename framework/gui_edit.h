// A single-line text entry with a caret. Characters 32 to 125 are typed
// at the end up to the limit, key-down Backspace takes the last one off and
// key-down Enter is told to the owner; the owner hears of every change by
// WM_COMMAND (EN_ codes). A focused, writable edit whose text is wider than
// its rectangle shows the text's tail; a password edit shows one mask
// character per character and does not scroll.
//
// The text never holds more than the limit, whatever sets it, and the
// limit itself is bounded.
#pragma once

#include "framework/gui_window.h"

#include <string>
#include <string_view>

class KGfxFont;

// The most characters an edit holds.
constexpr i32 KGUI_EDIT_MAX_CHARS = 4096;
// How long the caret stays on or off, in milliseconds.
constexpr u32 KGUI_CARET_BLINK_MS = 500;

class KGuiEdit : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiEdit)
public:
    // Once after Create, before the edit is drawn: the limit and the font.
    // A client width of 0 becomes maxChars cells of the font, a height of 0
    // the font's height.
    void Setup(KGfxFont* font, i32 maxChars);
    // The part beyond the limit is not kept.
    void SetText(std::string_view text);
    void GetText(std::string& out) const { out = m_text; }
    const std::string& Text() const { return m_text; }
    void SetPasswordChar(u8 ch);
    void SetReadOnly(bool readOnly);

    void Draw(KGfxSurface& surface) override;
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    // Blinks the caret while focused and writable.
    void Animate() override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKillFocus(KGuiWindow* newFocus) override;
    void OnSetFocus(KGuiWindow* oldFocus) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnChar(u32 character, u32 repeat, u32 flags) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;

    KGfxFont* m_font = nullptr;
    RECT m_textRect;
    u32 m_modified = 0;
    i32 m_limit = -1;
    u32 m_readOnly = 0;
    u8 m_passwordChar = 0;
    u32 m_textColour = 0;
    u32 m_caretVisible = 0;
    u32 m_caretTime = 0;

private:
    bool HasFocus() const;
    // Shows or hides the caret and tells the owner.
    void FocusChanged(bool gained);
    // The first character shown: the text's tail that fits while typing.
    size_t FirstShown() const;

    std::string m_text;
};
