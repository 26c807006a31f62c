/*
 * Keeps rows that hold a text or a 32-bit value, depending on the style, with one current row and
 * a selected mark per row for multiple selection. The helper calls, keys and mouse handlers change
 * the current row and the scroll position by sending LB_ messages through the desktop to
 * WindowProc, which stores them and tells the owner of a new current row. Enter or a mouse release
 * inside the client area then reports the choice through NotifyChosen. Setup has to follow
 * OnCreate, which clears the fonts and the row height that Setup stores.
 */
#include "framework/gui_list_box.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(KGuiListBox, KGuiWindow)

void KGuiListBox::Setup(KGfxFont* font, KGfxFont* highlightFont)
{
    m_font = font;
    // Without a highlight font, selected rows are drawn in the same font as the others.
    m_highlightFont = highlightFont ? highlightFont : font;
    KGfxFontMetrics metrics;
    if (font)
        font->GetMetrics(metrics);
    m_itemHeight = metrics.lineHeight;
}

LRESULT KGuiListBox::Send(u32 msg, WPARAM wParam, LPARAM lParam)
{
    return theKGuiDesktop ? theKGuiDesktop->SendMessage(this, msg, wParam, lParam) : -1;
}

LRESULT KGuiListBox::AddString(std::string_view text)
{
    // A string_view need not end in a zero, but the handler reads a C string. The copy has to live
    // until Send returns, by which time the handler has made its own.
    const std::string copy(text);
    return Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

LRESULT KGuiListBox::GetCount() { return Send(LB_GETCOUNT, 0, 0); }

LRESULT KGuiListBox::GetCurSel() { return Send(LB_GETCURSEL, 0, 0); }

LRESULT KGuiListBox::SetCurSel(i32 index) { return Send(LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

LRESULT KGuiListBox::GetTopIndex() { return Send(LB_GETTOPINDEX, 0, 0); }

LRESULT KGuiListBox::SetTopIndex(i32 index) { return Send(LB_SETTOPINDEX, static_cast<WPARAM>(index), 0); }

i32 KGuiListBox::ItemFromPoint(i32 x, i32 y, bool* outside)
{
    // The point travels as two 16-bit halves. The answer holds the row in its low word, and LoWord
    // below takes the outside flag off again.
    const LRESULT r = Send(LB_ITEMFROMPOINT, 0, host::makeLParam(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    if (outside)
        *outside = r != LB_ERR && (r & KGUI_LB_OUTSIDE);
    return r == LB_ERR ? -1 : static_cast<i32>(LoWord(static_cast<std::uintptr_t>(r)));
}

bool KGuiListBox::GetItemText(i32 index, std::string& out) const
{
    if (!Valid(index))
        return false;
    out = m_items[static_cast<size_t>(index)].text;
    return true;
}

i32 KGuiListBox::VisibleRows() const
{
    RECT client;
    GetClientSize(&client);
    // Counts whole rows and at least one: a client height of 50 with rows of 16 gives 3.
    return std::max(1, client.bottom / ItemHeight());
}

LRESULT KGuiListBox::SelectRange(i32 first, i32 last, bool select)
{
    const i32 lo = std::min(first, last), hi = std::max(first, last);
    // Both ends are checked before a row is touched, so a range that fails changes nothing.
    if (!Valid(lo) || !Valid(hi))
        return LB_ERR;
    for (i32 i = lo; i <= hi; ++i)
        m_items[static_cast<size_t>(i)].selected = select ? 1 : 0;
    Invalidate();
    return 0;
}

void KGuiListBox::NotifyChosen()
{
    // The record lives on the stack, so its address is good for the receiver only during the send.
    // An answer of 1 makes the list take the mouse capture; OnLButtonUp has let go of it before
    // calling here.
    KGuiFocusNotify notify{this, m_id, KGUI_NOTIFY_CHOSEN, nullptr};
    if (theKGuiDesktop &&
        theKGuiDesktop->SendMessage(m_owner, WM_NOTIFY, static_cast<WPARAM>(m_id), reinterpret_cast<LPARAM>(&notify)) == 1)
        theKGuiDesktop->SetCapture(this);
}

LRESULT KGuiListBox::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    const bool strings = (m_style & LBS_HASSTRINGS) != 0;
    const bool variable = (m_style & LBS_OWNERDRAWVARIABLE) != 0;
    // Read as signed, so that the -1 given to SetCurSel arrives as -1 and names no row, instead of
    // becoming a huge index.
    const auto index = static_cast<std::intptr_t>(wParam);
    // Builds a row from a message parameter: a C string, where null gives an empty text, or the
    // low 32 bits as a plain value.
    auto newItem = [&](LPARAM value) {
        KGuiListBoxItem item;
        if (strings) {
            if (const char* text = reinterpret_cast<const char*>(value))
                item.text = text;
        } else {
            item.data = static_cast<u32>(value);
        }
        return item;
    };
    switch (msg) {
    case LB_ADDSTRING:
        m_items.push_back(newItem(lParam));
        Invalidate();
        return Count() - 1;
    case LB_INSERTSTRING:
        // A new row goes in front of an existing one, so an index equal to the count is refused;
        // LB_ADDSTRING appends.
        if (!Valid(index))
            return LB_ERR;
        m_items.insert(m_items.begin() + index, newItem(lParam));
        Invalidate();
        return index;
    case LB_DELETESTRING:
        if (!Valid(index))
            return LB_ERR;
        // With row 5 current, deleting row 2 makes it row 4, deleting row 5 leaves no current row,
        // and deleting row 7 changes nothing.
        m_items.erase(m_items.begin() + index);
        // The selection stays on the item it named, or goes with it.
        if (m_curSel == index)
            m_curSel = -1;
        else if (m_curSel > index)
            --m_curSel;
        if (m_items.empty())
            m_items.shrink_to_fit();
        Invalidate();
        return Count();
    case LB_SELITEMRANGEEX: {
        const i32 first = static_cast<i32>(index), last = static_cast<i32>(lParam);
        // The order of the ends carries the command: 2 and 5 select rows 2 to 5, while 5 and 2
        // clear them. Equal ends select their one row.
        return first <= last ? SelectRange(first, last, true) : SelectRange(last, first, false);
    }
    case LB_RESETCONTENT:
        m_items.clear();
        m_items.shrink_to_fit();
        m_curSel = -1;
        m_topIndex = 0;
        Invalidate();
        return 0;
    case LB_SETSEL:
        // Here lParam names the row and wParam the new mark, the reverse of most row messages. A
        // row of -1 stands for the whole list.
        if (lParam == -1)
            return m_items.empty() ? 0 : SelectRange(0, Count() - 1, wParam == 1);
        if (!Valid(lParam))
            return LB_ERR;
        m_items[static_cast<size_t>(lParam)].selected = static_cast<u32>(wParam);
        Invalidate();
        return 0;
    case LB_SETCURSEL:
        // An index that names no item leaves no selection.
        m_curSel = Valid(index) ? static_cast<i32>(index) : -1;
        // The new row is stored first, so an owner that asks for it while handling the notice gets
        // the new one. The notice goes out even if the row has not changed, which is why the mouse
        // handlers for press, move and release compare before they call.
        CommandOwner(LBN_SELCHANGE);
        Invalidate();
        return m_curSel;
    case LB_GETSEL: return Valid(index) ? m_items[static_cast<size_t>(index)].selected : LB_ERR;
    case LB_GETCURSEL: return m_curSel;
    case LB_GETTEXT: {
        // The caller's buffer holds LB_GETTEXTLEN + 1 bytes.
        if (!Valid(index))
            return LB_ERR;
        const KGuiListBoxItem& item = m_items[static_cast<size_t>(index)];
        auto* buffer = reinterpret_cast<char*>(lParam);
        // A row without text is read as the four bytes of its value, matching the length of 4 that
        // LB_GETTEXTLEN answers.
        if (!strings) {
            if (buffer)
                std::memcpy(buffer, &item.data, 4);
            return 4;
        }
        if (buffer)
            std::memcpy(buffer, item.text.c_str(), item.text.size() + 1);
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN:
        if (!Valid(index))
            return LB_ERR;
        return strings ? static_cast<LRESULT>(m_items[static_cast<size_t>(index)].text.size()) : 4;
    case LB_GETCOUNT: return Count();
    case LB_SELECTSTRING: Invalidate(); return LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_DIR:
    case LB_ADDFILE:
    case LB_INITSTORAGE: return LB_ERR;
    case LB_GETTOPINDEX: return m_topIndex;
    case LB_GETSELCOUNT: return (m_style & LBS_MULTIPLESEL) ? m_selCount : LB_ERR;
    case LB_GETSELITEMS: {
        if (!(m_style & LBS_MULTIPLESEL))
            return LB_ERR;
        auto* out = reinterpret_cast<i32*>(lParam);
        LRESULT written = 0;
        // wParam is the room in the caller's array, counted in entries. Rows are written in
        // ascending order until it is full, and a null array gives 0.
        for (i32 i = 0; i < Count() && written < index && out; ++i)
            if (m_items[static_cast<size_t>(i)].selected)
                out[written++] = i;
        return written;
    }
    case LB_SETTOPINDEX:
        // The inner max keeps the bounds in order for an empty list, where the result is 0. Any
        // row may become the top one, even the last, with empty space below it.
        m_topIndex = static_cast<i32>(std::clamp<std::intptr_t>(index, 0, std::max(Count() - 1, 0)));
        Invalidate();
        return 0;
    case LB_GETITEMRECT: {
        if (variable)
            return LB_ERR;
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect) {
            RECT client;
            GetClientSize(&client);
            const i64 top = static_cast<i64>(index) * m_itemHeight;
            *rect = {client.left, static_cast<i32>(top), client.right, static_cast<i32>(top + m_itemHeight - 1)};
        }
        return 0;
    }
    case LB_GETITEMDATA: return Valid(index) ? m_items[static_cast<size_t>(index)].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!Valid(index))
            return LB_ERR;
        m_items[static_cast<size_t>(index)].data = static_cast<u32>(lParam);
        return 0;
    case LB_SELITEMRANGE: {
        const auto range = static_cast<std::uintptr_t>(lParam);
        // Each end has 16 bits here, so rows beyond 65535 are out of reach; LB_SELITEMRANGEEX
        // takes each end in a parameter of its own.
        const i32 first = static_cast<i32>(LoWord(range)), last = static_cast<i32>(HiWord(range));
        if (!Valid(first) || !Valid(last))
            return LB_ERR;
        return SelectRange(first, last, wParam != 0);
    }
    case LB_SETANCHORINDEX:
        m_anchor = static_cast<i32>(index);
        Invalidate();
        return 0;
    case LB_SETCARETINDEX:
        // The caret and the current row are the same field. Unlike LB_SETCURSEL, this moves it
        // without telling the owner.
        m_curSel = Valid(index) ? static_cast<i32>(index) : -1;
        Invalidate();
        return 0;
    case LB_GETANCHORINDEX: return m_anchor;
    case LB_GETCARETINDEX: return m_curSel;
    case LB_SETITEMHEIGHT:
        if (variable) {
            if (!Valid(index))
                return LB_ERR;
            m_items[static_cast<size_t>(index)].height = static_cast<i32>(lParam);
        } else {
            m_itemHeight = static_cast<i32>(std::clamp<LPARAM>(lParam, 0, INT16_MAX));
        }
        Invalidate();
        return 0;
    case LB_GETITEMHEIGHT: return variable ? LB_ERR : m_itemHeight;
    case LB_ITEMFROMPOINT: {
        const auto point = static_cast<std::uintptr_t>(lParam);
        // y is read as signed because a point above the list must be told apart. x is not: -1
        // arrives as 65535, which is still outside a client area of ordinary width.
        const i32 x = static_cast<i32>(LoWord(point)), y = HiWordSigned(point);
        RECT client;
        GetClientSize(&client);
        const LRESULT outside = PtInRect(client, x, y) ? 0 : KGUI_LB_OUTSIDE;
        // A point above the client area answers row 0 with the outside flag.
        if (y < 0)
            return outside;
        if (m_items.empty())
            return LB_ERR;
        // With rows of 16 and row 10 on top, y = 40 is row 2 + 10 = 12. Below the last row the
        // answer is the last row, so a list of 12 rows gives 11.
        const i64 item = std::min<i64>(i64{y} / ItemHeight() + m_topIndex, Count() - 1);
        return static_cast<LRESULT>(item) | outside;
    }
    default: return KGuiWindow::WindowProc(msg, wParam, lParam);
    }
}

int KGuiListBox::OnCreate(KGuiCreateParams*)
{
    // A list without an owner-draw style holds texts; the flag decides how WindowProc reads the
    // parameter of every row added later.
    if (!(m_style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
        m_style |= LBS_HASSTRINGS;
    m_font = m_highlightFont = nullptr;
    m_topIndex = 0;
    m_anchor = m_curSel = -1;
    m_itemHeight = 0;
    m_selCount = 0;
    return 0;
}

void KGuiListBox::OnSetFocus(KGuiWindow* oldFocus)
{
    CommandOwner(LBN_SETFOCUS);
    KGuiWindow::OnSetFocus(oldFocus);
}

void KGuiListBox::OnKillFocus(KGuiWindow* newFocus)
{
    CommandOwner(LBN_KILLFOCUS);
    KGuiWindow::OnKillFocus(newFocus);
}

void KGuiListBox::OnKeyDown(u32 key, u32 repeat, u32)
{
    const i32 count = Count();
    const i32 rows = VisibleRows();
    // top and bottom are the rows in view, copied here and kept in step by hand as the loops
    // scroll. With row 10 on top, 5 rows in view and 12 in all, bottom is 11 rather than 14.
    i32 top = m_topIndex;
    i32 bottom = std::min(top + rows - 1, count - 1);
    // A repeat count of 0 still counts as one press.
    const u32 times = std::max<u32>(repeat, 1);
    switch (key) {
    case VK_RETURN:
        CommandOwner(LBN_RETURN);
        NotifyChosen();
        break;
    case VK_PRIOR:
        for (u32 i = 0; i < times && count; ++i) {
            // The first press goes to the top row in view; from there a press scrolls by one row
            // less than a page, so the old top row stays in view at the bottom. With 5 rows in
            // view, a top of 10 becomes 6.
            if (m_curSel <= top) {
                top = std::max(top + 1 - rows, 0);
                SetTopIndex(top);
            }
            SetCurSel(top);
        }
        break;
    case VK_NEXT:
        for (u32 i = 0; i < times && count; ++i) {
            // The mirror of page up, stopped at the end of the list. With 8 rows, 5 in view and
            // row 4 current, top becomes 4 and bottom 8, which is past row 7, so they are set to 3
            // and 7.
            if (m_curSel >= bottom) {
                top = top + rows - 1;
                bottom = top + rows - 1;
                if (bottom > count - 1) {
                    top = std::max(count - rows, 0);
                    bottom = count - 1;
                }
                SetTopIndex(top);
            }
            SetCurSel(bottom);
        }
        break;
    case VK_END:
        if (count && m_curSel != count - 1) {
            // Scrolled before the selection, so the row is already in view when the owner hears of
            // the change.
            SetTopIndex(std::max(count - rows, 0));
            SetCurSel(count - 1);
        }
        break;
    case VK_HOME:
        if (count && m_curSel != 0) {
            SetTopIndex(0);
            SetCurSel(0);
        }
        break;
    case VK_UP:
        for (u32 i = 0; i < times; ++i) {
            if (m_curSel > 0)
                SetCurSel(m_curSel - 1);
            // One scroll step for each press: a current row far above the view is approached row
            // by row.
            if (m_curSel >= 0 && m_curSel < m_topIndex)
                SetTopIndex(m_topIndex - 1);
        }
        break;
    case VK_DOWN:
        for (u32 i = 0; i < times; ++i) {
            // With no current row, -1 + 1 selects row 0.
            if (m_curSel < count - 1)
                SetCurSel(m_curSel + 1);
            // With rows 0 to 4 in view, going from 4 to 5 makes row 1 the top, and bottom follows
            // to 5 for the next round.
            if (m_curSel > bottom) {
                SetTopIndex(m_topIndex + 1);
                ++bottom;
            }
        }
        break;
    default: break;
    }
}

void KGuiListBox::OnLButtonDown(u32 flags, i32 x, i32 y)
{
    const i32 item = ItemFromPoint(x, y, nullptr);
    // A press on the current row takes no capture and sends no change; the release still reports
    // it as chosen.
    if (item < 0 || item == m_curSel)
        return;
    SetCurSel(item);
    if (theKGuiDesktop)
        theKGuiDesktop->SetCapture(this);
    KGuiWindow::OnLButtonDown(flags, x, y);
}

void KGuiListBox::OnMouseMove(u32, i32 x, i32 y)
{
    // The selection follows the mouse only during a drag that began with a press here. Points
    // outside still give a row, so dragging above the list leads to row 0.
    if (!theKGuiDesktop || theKGuiDesktop->GetCapture() != this)
        return;
    const i32 item = ItemFromPoint(x, y, nullptr);
    if (item >= 0 && item != m_curSel)
        SetCurSel(item);
}

void KGuiListBox::OnLButtonUp(u32, i32 x, i32 y)
{
    // Released before NotifyChosen, which may take the capture again if the owner asks for it.
    if (theKGuiDesktop && theKGuiDesktop->GetCapture() == this)
        theKGuiDesktop->ReleaseCapture();
    RECT client;
    GetClientSize(&client);
    // Letting go outside chooses nothing, but the row reached by dragging stays current.
    if (!PtInRect(client, x, y))
        return;
    const i32 item = ItemFromPoint(x, y, nullptr);
    if (item >= 0 && item != m_curSel)
        SetCurSel(item);
    NotifyChosen();
}

void KGuiListBox::OnLButtonDblClk(u32, i32 x, i32 y)
{
    const i32 item = ItemFromPoint(x, y, nullptr);
    if (item >= 0)
        SetCurSel(item);
    if (m_style & LBS_NOTIFY)
        CommandOwner(LBN_DBLCLK);
}

void KGuiListBox::Draw(KGfxSurface& surface)
{
    KGuiWindow::Draw(surface);
    if ((m_style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        return;
    RECT clip, client;
    surface.GetClipRect(&clip);
    GetClientSize(&client);
    const i32 h = ItemHeight();
    // Only rows that can touch the clip are drawn. With row 10 on top, rows of 16 and a clip from
    // 20 to 50, these are rows 11 to 14; the last is one to spare, and the clip cuts it off.
    const i32 first = std::max(0, m_topIndex + std::max(clip.top, 0) / h);
    const i32 last = m_topIndex + std::max(clip.bottom, 0) / h + 1;
    const bool multiple = (m_style & LBS_MULTIPLESEL) != 0;
    for (i32 row = first; row < Count() && row <= last; ++row) {
        const KGuiListBoxItem& item = m_items[static_cast<size_t>(row)];
        // Multiple selection goes by the marks of the rows, single selection by the current row
        // alone.
        const bool selected = multiple ? item.selected != 0 : row == m_curSel;
        KGfxFont* font = selected ? m_highlightFont : m_font;
        if (!font)
            continue;
        const i32 width = font->GetTextWidth(item.text);
        // 1 centres and 2 aligns right, other values align left. In a client width of 100, a text
        // of 60 starts at 20 or at 40; one wider than the client area starts at a negative x.
        const i32 x = m_hAlign == 1 ? (client.right - width) / 2 : m_hAlign == 2 ? client.right - width : 0;
        font->DrawText(surface, item.text, x, (row - m_topIndex) * h, 0);
    }
}
