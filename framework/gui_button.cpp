/*
 * Turns mouse, keyboard and focus events into a button's look and into commands for its owner. A
 * press takes the mouse capture and shows a provisional look; the release gives the capture back
 * and counts as a click only inside the client area. Mouse releases, keys and BM_CLICK all end in
 * the same click step, which settles the check and the look before the owner hears of it. The look
 * is kept in the window's state, which the label button also reads when it draws.
 */
#include "framework/gui_button.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/gui_text.h"

IMPLEMENT_DYNCREATE(KGuiButton, KGuiWindow)
IMPLEMENT_DYNCREATE(KGuiImageButton, KGuiButton)
IMPLEMENT_DYNCREATE(KGuiTextButton, KGuiButton)

void KGuiButton::SetState(i32 state)
{
    // An unchanged look causes no repaint, which matters as mouse events can ask for the same
    // state repeatedly.
    if (m_state == state)
        return;
    m_state = state;
    Invalidate();
}

bool KGuiButton::InClient(i32 x, i32 y) const
{
    RECT client;
    GetClientSize(&client);
    return PtInRect(client, x, y);
}

void KGuiButton::SetType(u32 type)
{
    // The state is set directly, not through SetState, so a repaint follows even when the look was
    // already normal.
    m_type = type;
    m_check = 0;
    m_state = KGUI_STATE_NORMAL;
    Invalidate();
}

void KGuiButton::SetCheck(u8 check)
{
    m_check = check;
    m_state = check ? KGUI_STATE_PRESSED : KGUI_STATE_NORMAL;
    Invalidate();
}

void KGuiButton::Click()
{
    if (m_type == KGUI_PUSH_BUTTON) {
        SetState(KGUI_STATE_HOVER);  // the mouse is over it after a click
    } else if (m_type == KGUI_TOGGLE_BUTTON) {
        // SetCheck has already changed m_check when it is tested below. From checked, it becomes 0
        // with the normal look, then the hover look; from unchecked, it becomes 1 and the pressed
        // look stays.
        SetCheck(m_check ? 0 : 1);
        if (!m_check)
            SetState(KGUI_STATE_HOVER);
    }
    // Sent last, so an owner that calls GetCheck while handling it gets the new value.
    CommandOwner(BN_CLICKED);
}

LRESULT KGuiButton::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != BM_CLICK)
        return KGuiWindow::WindowProc(msg, wParam, lParam);
    // A press and a release at the centre of the client area, in screen
    // coordinates as mouse messages carry them.
    RECT client;
    GetClientSize(&client);
    // A client area of 80 by 20 gives the point 40, 10. It must lie inside the client area, or the
    // release would not count as a click.
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreenPoint(&centre);
    const LPARAM point = host::makeLParam(static_cast<unsigned>(centre.x), static_cast<unsigned>(centre.y));
    if (theKGuiDesktop) {
        theKGuiDesktop->SendMessage(this, WM_LBUTTONDOWN, MK_LBUTTON, point);
        theKGuiDesktop->SendMessage(this, WM_LBUTTONUP, MK_LBUTTON, point);
    }
    return 0;
}

void KGuiButton::OnMouseEnter(KGuiWindow*)
{
    // Coming back over the button while it still holds the capture shows it pressed again.
    if (m_type == KGUI_PUSH_BUTTON)
        SetState(theKGuiDesktop && theKGuiDesktop->GetCapture() == this ? KGUI_STATE_PRESSED : KGUI_STATE_HOVER);
    else if (m_type == KGUI_TOGGLE_BUTTON && !m_check)
        SetState(KGUI_STATE_HOVER);
}

void KGuiButton::OnMouseLeave(KGuiWindow*)
{
    // A checked toggle is left out, so it keeps its pressed look when the mouse goes.
    if (m_type == KGUI_PUSH_BUTTON || (m_type == KGUI_TOGGLE_BUTTON && !m_check))
        SetState(KGUI_STATE_NORMAL);
}

void KGuiButton::OnMouseMove(u32, i32 x, i32 y)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SetHover(InClient(x, y) ? this : nullptr);
}

void KGuiButton::OnLButtonDown(u32, i32, i32)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SetCapture(this);
    // A toggle previews the look it would have after the click, while m_check itself waits for the
    // release.
    if (m_type == KGUI_PUSH_BUTTON)
        SetState(KGUI_STATE_PRESSED);
    else if (m_type == KGUI_TOGGLE_BUTTON)
        SetState(m_check ? KGUI_STATE_NORMAL : KGUI_STATE_PRESSED);
}

void KGuiButton::OnLButtonUp(u32, i32 x, i32 y)
{
    if (theKGuiDesktop) {
        // Done before Click, so the owner handles BN_CLICKED after the button has given up the
        // capture.
        theKGuiDesktop->ReleaseCapture();
        theKGuiDesktop->SetFocus(this);
    }
    if (InClient(x, y))
        Click();
    else
        SetState(KGUI_STATE_NORMAL);
}

void KGuiButton::OnKeyUp(u32 key, u32, u32)
{
    if (key == VK_RETURN || key == VK_SPACE)
        Click();
}

void KGuiButton::OnLButtonDblClk(u32, i32, i32)
{
    if (m_style & BS_NOTIFY)
        CommandOwner(BN_DOUBLECLICKED);
}

void KGuiButton::OnSetFocus(KGuiWindow*)
{
    if (m_style & BS_NOTIFY)
        CommandOwner(BN_SETFOCUS);
}

void KGuiButton::OnKillFocus(KGuiWindow*)
{
    if (m_style & BS_NOTIFY)
        CommandOwner(BN_KILLFOCUS);
}

void KGuiImageButton::SetAnimation(KGfxAnimation* animation)
{
    for (int state = 0; state < 4; ++state)
        SetAnimButtonElementFromAnim(state, animation);
    KGuiWindow::SizeToContent();
}

void KGuiTextButton::SetFonts(KGfxFont* font, KGfxFont* highlightFont)
{
    m_font = font;
    m_highlightFont = highlightFont ? highlightFont : font;
    KGuiSetUpTextBlock(*this, m_textBlock, font, highlightFont);
    UpdateLayout();
}

void KGuiTextButton::SetText(std::string_view text)
{
    m_textBlock.Clear();
    m_textBlock.SetText(text);
    UpdateLayout();
}

void KGuiTextButton::UpdateLayout() { KGuiFitTextButton(*this, m_textBlock); }

void KGuiTextButton::Draw(KGfxSurface& surface)
{
    // The window is painted first so that the label lies on top of it.
    KGuiWindow::Draw(surface);
    // The font is chosen at each draw, because a change of state only invalidates the window and
    // does not touch the text block.
    if (m_state == KGUI_STATE_NORMAL)
        m_textBlock.SetFont(m_font);
    else if (m_state == KGUI_STATE_HOVER || m_state == KGUI_STATE_PRESSED)
        m_textBlock.SetFont(m_highlightFont);
    m_textBlock.Draw(surface);
}

void KGuiTextButton::SetHAlign(int alignment)
{
    m_hAlign = alignment;
    m_textBlock.SetHAlign(alignment);
}

void KGuiTextButton::SetVAlign(int alignment)
{
    m_vAlign = alignment;
    m_textBlock.SetVAlign(alignment);
}
