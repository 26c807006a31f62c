// Buttons: a push button or a toggle button (the check box of the dialog
// script), a button whose four looks are the frames of one animation, and a
// button with a label. The state is the look: 0 normal, 1 under the mouse,
// 2 pressed (or checked), 3 disabled. A click sends the owner WM_COMMAND
// with BN_CLICKED; with BS_NOTIFY double clicks and focus changes are told
// too.
#pragma once

#include "framework/gui_window.h"
#include "framework/text_block.h"

class KGfxFont;

enum : u32 { KGUI_PUSH_BUTTON = 0, KGUI_TOGGLE_BUTTON = 1 };

class KGuiButton : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiButton)
public:
    // Clears the check and shows the normal look. Any type but push and
    // toggle changes no state by itself.
    void SetType(u32 type);
    u8 GetCheck() const { return m_check; }
    // Shows the pressed look while checked.
    void SetCheck(u8 check);
    void Click();

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    void OnMouseLeave(KGuiWindow* newHover) override;
    void OnMouseEnter(KGuiWindow* oldHover) override;
    void OnKillFocus(KGuiWindow* newFocus) override;
    void OnSetFocus(KGuiWindow* oldFocus) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonDblClk(u32 flags, i32 x, i32 y) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;
    void OnLButtonUp(u32 flags, i32 x, i32 y) override;
    void OnMouseMove(u32 flags, i32 x, i32 y) override;

    u32 m_type = KGUI_PUSH_BUTTON;
    u8 m_check = 0;

protected:
    void SetState(i32 state);
    bool InClient(i32 x, i32 y) const;
};

class KGuiImageButton : public KGuiButton {
    DECLARE_DYNCREATE(KGuiImageButton)
public:
    // State i shows frame i of the animation (frame 0 where it has fewer),
    // and the button takes the animation's size.
    void SetAnimation(KGfxAnimation* animation);
};

class KGuiTextButton : public KGuiButton {
    DECLARE_DYNCREATE(KGuiTextButton)
public:
    // The highlight font, for the hover and pressed looks, falls back to
    // the font.
    void SetFonts(KGfxFont* font, KGfxFont* highlightFont);
    void SetText(std::string_view text);
    KGuiTextBlock& TextBlock() { return m_textBlock; }

    void Draw(KGfxSurface& surface) override;
    void SetHAlign(int alignment) override;
    void SetVAlign(int alignment) override;

    KGfxFont* m_font = nullptr;
    KGfxFont* m_highlightFont = nullptr;

private:
    // A client width or height of 0 grows to the text; the text block takes
    // the window's size.
    void UpdateLayout();

    KGuiTextBlock m_textBlock;
};
