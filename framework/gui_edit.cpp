/*
 * Turns keys, focus changes and control messages into edits at the end of one line of text, and
 * draws that line with its caret. SetPasswordChar and SetReadOnly go through the desktop's
 * SendMessage and are carried out in WindowProc, while SetText and typing write the text directly.
 * Whether the caret blinks and whether the text scrolls to its tail both depend on the focus,
 * which the desktop is asked for each time instead of being stored here.
 */
#include "framework/gui_edit.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/surface.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(KGuiEdit, KGuiWindow)

namespace {

// The clamp runs at pointer width, before the cast, so a huge value cannot wrap into a small or
// negative one: 5000 gives 4096 and -1 gives 0.
i32 boundedLimit(std::intptr_t limit) { return static_cast<i32>(std::clamp<std::intptr_t>(limit, 0, KGUI_EDIT_MAX_CHARS)); }

}  // namespace

bool KGuiEdit::HasFocus() const { return theKGuiDesktop && theKGuiDesktop->GetFocus() == this; }

void KGuiEdit::Setup(KGfxFont* font, i32 maxChars)
{
    m_limit = boundedLimit(maxChars);
    m_font = font;
    KGfxFontMetrics metrics;
    if (font)
        font->GetMetrics(metrics);
    RECT client;
    GetClientSize(&client);
    i32 width = client.right, height = client.bottom;
    const bool resize = !width || !height;
    // Taken in 64 bits and then capped: a limit of 20 with cells of 8 + 1 pixels gives 180, while
    // 4096 cells of 10 would give 40960 and become 32767.
    if (!width)
        width = static_cast<i32>(std::min<i64>(i64{m_limit} * (metrics.nominalWidth + (font ? font->GetSpacing() : 0)), INT16_MAX));
    if (!height)
        height = metrics.lineHeight;
    if (resize && theKGuiDesktop)
        theKGuiDesktop->SetWindowPos(this, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    m_textRect = {0, 0, width, height};
    m_text.clear();
}

void KGuiEdit::SetText(std::string_view text)
{
    // Before Setup the limit is -1, which counts as 0 here, so the text stays empty.
    m_text.assign(text.substr(0, static_cast<size_t>(std::max(m_limit, 0))));
    Invalidate();
}

void KGuiEdit::SetPasswordChar(u8 ch)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, EM_SETPASSWORDCHAR, ch, 0);
}

void KGuiEdit::SetReadOnly(bool readOnly)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, EM_SETREADONLY, readOnly ? 1 : 0, 0);
}

LRESULT KGuiEdit::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case EM_GETMODIFY: return m_modified;
    case EM_SETMODIFY: m_modified = static_cast<u32>(wParam); return 0;
    case EM_GETLINE:
        // The caller's buffer holds limit + 1 bytes, and the text never
        // holds more than the limit.
        if (auto* buffer = reinterpret_cast<char*>(wParam))
            std::memcpy(buffer, m_text.c_str(), m_text.size() + 1);
        return static_cast<LRESULT>(m_text.size());
    case EM_LIMITTEXT:
        m_limit = boundedLimit(static_cast<std::intptr_t>(wParam));
        // Dropping the text keeps it within the new limit, which may be lower than the old one.
        m_text.clear();
        return 0;
    case EM_CANUNDO:
    case EM_EMPTYUNDOBUFFER: return 0;
    case EM_SETPASSWORDCHAR: m_passwordChar = static_cast<u8>(wParam & 0xFF); return 0;
    case EM_SETREADONLY: m_readOnly = static_cast<u32>(wParam); return 0;
    case EM_GETPASSWORDCHAR: return static_cast<i8>(m_passwordChar);
    case EM_GETLIMITTEXT: return m_limit;
    case EM_CHARFROMPOS: return -1;
    case WM_COMMAND: return theKGuiDesktop ? theKGuiDesktop->SendMessage(m_owner, WM_COMMAND, wParam, lParam) : -1;
    default: return KGuiWindow::WindowProc(msg, wParam, lParam);
    }
}

void KGuiEdit::Animate()
{
    KGuiWindow::Animate();
    if (!HasFocus() || m_readOnly)
        return;
    const u32 now = KGuiTickCount();
    // The unsigned difference stays right when the millisecond clock wraps. A gap of several
    // intervals gives one toggle, since the count restarts at now.
    if (now - m_caretTime > KGUI_CARET_BLINK_MS) {
        m_caretVisible ^= 1;
        m_caretTime = now;
        Invalidate();
    }
}

int KGuiEdit::OnCreate(KGuiCreateParams*) { return 0; }

void KGuiEdit::OnSetFocus(KGuiWindow* oldFocus)
{
    KGuiWindow::OnSetFocus(oldFocus);
    FocusChanged(true);
}

void KGuiEdit::OnKillFocus(KGuiWindow* newFocus)
{
    KGuiWindow::OnKillFocus(newFocus);
    FocusChanged(false);
}

void KGuiEdit::FocusChanged(bool gained)
{
    // A gained focus starts with the caret lit and a full interval ahead of it.
    m_caretVisible = gained ? 1 : 0;
    m_caretTime = KGuiTickCount();
    Invalidate();
    CommandOwner(gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

void KGuiEdit::OnKeyDown(u32 key, u32, u32)
{
    if (m_readOnly)
        return;
    if (key == VK_RETURN) {
        CommandOwner(EN_RETURN);
    } else if (key == VK_BACK) {
        if (!m_text.empty())
            m_text.pop_back();
        CommandOwner(EN_CHANGE);
        Invalidate();
    }
}

void KGuiEdit::OnChar(u32 character, u32, u32)
{
    // Printable ASCII and the letters of Latin-1 (ü, é, ß), one byte each.
    const bool printable = (character >= 32 && character <= 125) || (character >= 0xA0 && character <= 0xFF);
    if (m_readOnly || !printable)
        return;
    // With a limit of 3 and 3 characters held, 4 <= 3 fails: the text stays as it is and the owner
    // hears EN_MAXTEXT instead of EN_CHANGE.
    if (static_cast<i64>(m_text.size()) + 1 <= m_limit) {
        m_text.push_back(static_cast<char>(character));
        CommandOwner(EN_CHANGE);
        Invalidate();
    } else {
        CommandOwner(EN_MAXTEXT);
    }
}

void KGuiEdit::OnLButtonDown(u32, i32, i32)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
    NotifyOwner(KGUI_NOTIFY_CLICKED, nullptr);
}

size_t KGuiEdit::FirstShown() const
{
    if (!HasFocus() || m_readOnly || m_text.empty())
        return 0;
    // Suffixes only get narrower: find the first that fits, with 2 pixels
    // to spare for the caret.
    const std::string_view text = m_text;
    const i32 room = m_textRect.Width();
    size_t lo = 0, hi = text.size();
    // hi is a start that fits or the end of the text, so the result is the empty tail when not
    // even the last character fits. With 10 characters of 8 pixels and room for 50, mid goes 5
    // (fits), 2 (does not), 4 (fits, 48 + 2), 3 (does not), and 4 is returned.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (m_font->GetTextWidth(text.substr(mid)) + 2 > room)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void KGuiEdit::Draw(KGfxSurface& surface)
{
    KGuiWindow::Draw(surface);
    if (!m_font)
        return;
    // Declared out here because shown may point into it until the text is drawn and measured.
    std::string mask;
    std::string_view shown = m_text;
    if (m_passwordChar) {
        mask.assign(m_text.size(), static_cast<char>(m_passwordChar));
        shown = mask;
    } else {
        shown = shown.substr(FirstShown());
    }
    m_font->DrawText(surface, shown, m_textRect.left, m_textRect.top, m_textColour);
    if (!HasFocus() || m_readOnly || !m_caretVisible)
        return;

    KGfxFontMetrics metrics;
    m_font->GetMetrics(metrics);
    // A text 48 pixels wide in a rectangle of 50 puts the caret in column 49, the last one.
    KGuiDrawCaret(surface, m_textRect.left + m_font->GetTextWidth(shown) + 1, m_textRect.top, metrics.lineHeight);
}

void KGuiDrawCaret(KGfxSurface& surface, i32 x, i32 top, i32 height)
{
    if (!surface.m_format || !surface.IsLocked())
        return;
    RECT clip;
    surface.GetClipRect(&clip);
    const RECT bar = KGfxIntersect({x, top, x + 1, top + height}, clip);
    if (bar.IsEmpty())
        return;
    const u32 white = KGfxMakePixel(*surface.m_format, {255, 255, 255});
    // From drawing coordinates to the surface's own pixels: x 12 with a view that starts at 10 and
    // an origin of 100 is pixel 102.
    const i32 px = bar.left - surface.m_view.left + surface.m_originX;
    const i32 py = bar.top - surface.m_view.top + surface.m_originY;
    surface.m_ops.FillColumn(surface.PixelAt(px, py), static_cast<i32>(surface.m_pitch), bar.Height(), white);
}
