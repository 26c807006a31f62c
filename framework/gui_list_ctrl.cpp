/*
 * Keeps a list of items and shows them as a left-to-right, top-to-bottom grid whose column count
 * follows the client width. WindowProc holds the logic for the list-view messages, and small
 * helpers such as HitTest and GetItemRect send those messages through the desktop. Mouse handlers
 * turn a point into an index and move the hot and selected marks, which live twice: as an index in
 * the control and as a state bit in the item. Draw reads only the bits, so both must change
 * together.
 */
#include "framework/gui_list_ctrl.h"

#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/image.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(KGuiListCtrl, KGuiWindow)

namespace {

// Asked only after the switch in WindowProc has found no case; a match is answered with -1 and
// never reaches the base class.
bool unsupported(u32 msg)
{
    switch (msg) {
    case 0x1000:
    case 0x1001:
    case 0x1015:
    case 0x101D:
    case 0x101E: return true;
    default:
        return (msg >= 0x100A && msg <= 0x100D) || (msg >= 0x100F && msg <= 0x1011) || (msg >= 0x1018 && msg <= 0x101B) ||
               (msg >= 0x1022 && msg <= 0x1034);
    }
}

}  // namespace

// A null highlight font falls back to the normal one, so chosen items keep their caption.
void KGuiListCtrl::Setup(KGfxFont* font, KGfxFont* highlightFont)
{
    m_font = font;
    m_highlightFont = highlightFont ? highlightFont : font;
    m_cellWidth = m_cellHeight = 80;
}

// Without a desktop the answer is -1, which HitTest callers read as a miss.
LRESULT KGuiListCtrl::Send(u32 msg, WPARAM wParam, LPARAM lParam)
{
    return theKGuiDesktop ? theKGuiDesktop->SendMessage(this, msg, wParam, lParam) : -1;
}

LRESULT KGuiListCtrl::GetItemCount() { return Send(LVM_GETITEMCOUNT, 0, 0); }

LRESULT KGuiListCtrl::HitTest(POINT point) { return Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&point)); }

LRESULT KGuiListCtrl::GetItemRect(i32 index, RECT* rect)
{
    return Send(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

void KGuiListCtrl::DeleteAllItems()
{
    m_items.clear();
    m_items.shrink_to_fit();
    m_hot = m_selected = -1;
    Invalidate();
}

// Counts whole cells only: a client 250 wide with a step of 80 gives 3. The minimum of 1 matters
// because callers divide by the result.
i32 KGuiListCtrl::Columns() const
{
    RECT client;
    GetClientSize(&client);
    return std::max(1, client.right / StepX());
}

// Must run once per removed item, with its old index. With hot 5 and selected 2, removing 2 leaves
// selected at -1 and hot at 4.
void KGuiListCtrl::ItemRemoved(i32 index)
{
    for (i32* kept : {&m_hot, &m_selected}) {
        if (*kept == index)
            *kept = -1;
        else if (*kept > index)
            --*kept;
    }
}

LRESULT KGuiListCtrl::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    // Meaningful only for the item messages; other cases reinterpret lParam themselves, so it must
    // not be read before the message is known.
    auto* record = reinterpret_cast<KGuiListItem*>(lParam);
    switch (msg) {
    case LVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_imageLists);
    case LVM_SETIMAGELIST: {
        if (wParam >= KGUI_IMAGE_LISTS)
            return 0;
        // The control frees neither list; the replaced pointer goes back to the sender.
        KGuiImageList* old = m_imageLists[wParam];
        m_imageLists[wParam] = reinterpret_cast<KGuiImageList*>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count();
    case LVM_GETITEM: {
        if (!record || !Valid(record->item))
            return 0;
        const Item& item = m_items[static_cast<size_t>(record->item)];
        if ((record->mask & LVIF_TEXT) && record->text && record->text != KGUI_TEXT_CALLBACK && record->textMax > 0) {
            // Room is kept for the terminator: with textMax 10, a text of 12 characters is cut to
            // 9 and the zero lands at index 9.
            const size_t n = std::min(item.text.size(), static_cast<size_t>(record->textMax - 1));
            std::memcpy(record->text, item.text.data(), n);
            record->text[n] = '\0';
        }
        if (record->mask & LVIF_IMAGE)
            record->image = item.image;
        if (record->mask & LVIF_PARAM)
            record->param = item.param;
        if (record->mask & LVIF_STATE)
            record->state = item.state & record->stateMask;
        return 1;
    }
    case LVM_SETITEM: {
        if (!record || !Valid(record->item))
            return 0;
        Item& item = m_items[static_cast<size_t>(record->item)];
        if (record->mask & LVIF_TEXT) {
            item.textCallback = record->text == KGUI_TEXT_CALLBACK;
            item.text = item.textCallback || !record->text ? std::string() : std::string(record->text);
        }
        if (record->mask & LVIF_IMAGE)
            item.image = record->image;
        if (record->mask & LVIF_PARAM)
            item.param = record->param;
        if (record->mask & LVIF_STATE)
            item.state = (record->state | item.state) & record->stateMask;
        item.mask |= record->mask;
        Invalidate();
        return 1;
    }
    case LVM_INSERTITEM: {
        // An index equal to the count is accepted and appends; anything beyond it is refused.
        if (!record || record->item < 0 || record->item > Count())
            return -1;
        Item item;
        item.mask = record->mask;
        item.state = (record->mask & LVIF_STATE) ? record->state & record->stateMask : 0;
        if (record->mask & LVIF_TEXT) {
            item.textCallback = record->text == KGUI_TEXT_CALLBACK;
            if (!item.textCallback && record->text)
                item.text = record->text;
        }
        item.image = record->image;
        item.param = record->param;
        m_items.insert(m_items.begin() + record->item, std::move(item));
        // Items at or after the new one moved up by one, so a hot index of 3 becomes 4 after an
        // insert at 3. An index of -1 stays, since the insert position is never negative.
        for (i32* kept : {&m_hot, &m_selected})
            if (*kept >= record->item)
                ++*kept;
        Invalidate();
        return record->item;
    }
    case LVM_DELETEITEM: {
        const auto index = static_cast<std::intptr_t>(wParam);
        if (!Valid(index))
            return 0;
        m_items.erase(m_items.begin() + index);
        ItemRemoved(static_cast<i32>(index));
        if (m_items.empty())
            m_items.shrink_to_fit();
        Invalidate();
        return 1;
    }
    case LVM_DELETEALLITEMS: DeleteAllItems(); return 1;
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return 0;
        // The rectangle is in unscrolled grid coordinates; Draw subtracts the scroll offset
        // itself. With 3 columns and 80 x 80 cells without gaps, index 5 gives left 160 and top
        // 80.
        const i32 columns = Columns();
        const i64 index = static_cast<std::intptr_t>(wParam);
        const i64 left = (index % columns) * StepX(), top = (index / columns) * StepY();
        rect->left = static_cast<i32>(left);
        rect->top = static_cast<i32>(top);
        rect->right = static_cast<i32>(left + m_cellWidth);
        rect->bottom = static_cast<i32>(top + m_cellHeight);
        return 1;
    }
    case LVM_HITTEST: {
        const auto* point = reinterpret_cast<const POINT*>(lParam);
        if (!IconView() || !point)
            return -1;
        const i64 x = i64{point->x} + m_scrollX, y = i64{point->y} + m_scrollY;
        // Tested before dividing, because division rounds towards zero and -10 / 80 would
        // otherwise hit the first column.
        if (x < 0 || y < 0)
            return -1;
        const i64 column = x / StepX();
        const i32 columns = Columns();
        // The strip right of the last whole column belongs to no item. With 3 columns of 80, x 245
        // misses, while the point (170, 90) gives row 1, column 2 and index 5.
        if (column >= columns)
            return -1;
        const i64 index = y / StepY() * columns + column;
        return index >= Count() ? -1 : static_cast<LRESULT>(index);
    }
    case LVM_SCROLL: {
        RECT client;
        GetClientSize(&client);
        const i32 columns = Columns();
        // Rounds up so that a partly filled last row counts: 7 items in 3 columns make 3 rows. At
        // 80 each in a client 200 high, the limit is 40. Holding the limit at 0 or more also keeps
        // the clamp's bounds in order.
        const i64 rows = (i64{Count()} + columns - 1) / columns;
        const i64 limit = std::max<i64>(rows * m_cellHeight - client.bottom, 0);
        const i64 y = std::clamp<i64>(i64{m_scrollY} + static_cast<std::intptr_t>(lParam), 0, limit);
        const i64 x = std::clamp<i64>(i64{m_scrollX} + static_cast<std::intptr_t>(wParam), INT16_MIN, INT16_MAX);
        SetScrollOrigin(nullptr, nullptr, static_cast<i32>(x), static_cast<i32>(y));
        return 1;
    }
    case LVM_SETICONSPACING: {
        // The low word is the width and the high word the height; a zero half leaves that
        // dimension as it was.
        const auto size = static_cast<std::uintptr_t>(lParam);
        if (LoWord(size))
            m_cellWidth = static_cast<i32>(LoWord(size));
        if (HiWord(size))
            m_cellHeight = static_cast<i32>(HiWord(size));
        Invalidate();
        return 0;
    }
    case LVM_ENSUREVISIBLE:
    case LVM_ARRANGE:
    case LVM_EDITLABEL:
    case LVM_DELETECOLUMN:
    case LVM_CREATEDRAGIMAGE: return 0;
    default: break;
    }
    if (unsupported(msg))
        return -1;
    return KGuiWindow::WindowProc(msg, wParam, lParam);
}

void KGuiListCtrl::SetHot(i32 index)
{
    // Mouse moves within one cell end here and cause no repaint.
    if (index == m_hot)
        return;
    if (Valid(m_hot))
        m_items[static_cast<size_t>(m_hot)].state &= ~LVIS_HOT;
    m_hot = index;
    if (Valid(m_hot))
        m_items[static_cast<size_t>(m_hot)].state |= LVIS_HOT;
    Invalidate();
}

void KGuiListCtrl::OnMouseMove(u32, i32 x, i32 y)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
    SetHot(static_cast<i32>(HitTest({x, y})));
}

void KGuiListCtrl::OnMouseLeave(KGuiWindow*)
{
    // The bit has to go before the index is forgotten, or the item would go on being drawn as hot.
    if (Valid(m_hot))
        m_items[static_cast<size_t>(m_hot)].state &= ~LVIS_HOT;
    m_hot = -1;
    Invalidate();
}

void KGuiListCtrl::OnLButtonDown(u32, i32 x, i32 y)
{
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
    const LRESULT hit = HitTest({x, y});
    // A click on empty space keeps the current selection and tells the owner nothing.
    if (!Valid(hit))
        return;
    if (Valid(m_selected))
        m_items[static_cast<size_t>(m_selected)].state &= ~LVIS_SELECTED;
    m_selected = static_cast<i32>(hit);
    m_items[static_cast<size_t>(hit)].state |= LVIS_SELECTED;
    // The owner is told after the index and bits are updated, so it finds the new selection if it
    // looks during the call.
    if (m_owner)
        CommandOwner(1);
    Invalidate();
}

void KGuiListCtrl::Draw(KGfxSurface& surface)
{
    KGuiWindow::Draw(surface);
    if (!IconView() || m_items.empty())
        return;
    RECT clip;
    surface.GetClipRect(&clip);
    const i32 columns = Columns();
    // Skips rows above the clip: clip top 100 with scroll 70 and cells 80 high starts at row 2.
    // The column shortens only that first row; later rows are walked from their first cell.
    const i64 row = std::max<i64>(0, (i64{clip.top} + m_scrollY) / std::max(1, m_cellHeight));
    const i64 column = std::max<i64>(0, (i64{clip.left} + m_scrollX) / std::max(1, m_cellWidth));
    if (column > columns)
        return;
    for (i64 index = row * columns + column; index < Count(); ++index) {
        const Item& item = m_items[static_cast<size_t>(index)];
        RECT cell;
        GetItemRect(static_cast<i32>(index), &cell);
        cell = OffsetRect(cell, -m_scrollX, -m_scrollY);
        // Cell tops never decrease as the index grows, so no later item can reach the clip.
        if (cell.top >= clip.bottom)
            break;
        const bool chosen = (item.state & (LVIS_FOCUSED | LVIS_SELECTED)) != 0;
        i32 captionY = cell.top;
        bool pictured = false;
        if (item.mask & LVIF_IMAGE) {
            // Selected or focused wins over hot. A missing list, index or picture leaves the item
            // with its caption alone.
            const int slot = chosen ? KGUI_IMAGES_SELECTED : (item.state & LVIS_HOT) ? KGUI_IMAGES_HOT : KGUI_IMAGES_NORMAL;
            const KGuiImageList* list = m_imageLists[slot];
            if (list && item.image >= 0 && static_cast<size_t>(item.image) < list->size() && (*list)[static_cast<size_t>(item.image)]) {
                KGfxImage* image = (*list)[static_cast<size_t>(item.image)];
                const i32 w = static_cast<i32>(image->m_header.frameWidth), h = static_cast<i32>(image->m_header.frameHeight);
                // A picture 48 high in a cell of 80 starts 16 down, putting the caption at 64. One
                // larger than the cell starts at the cell's corner instead of before it.
                const i32 ox = std::max(0, (m_cellWidth - w) / 2), oy = std::max(0, (m_cellHeight - h) / 2);
                image->Draw(surface, cell.left + ox, cell.top + oy, -1, -1, 0, 0, 0, 0);
                captionY = cell.top + oy + h;
                pictured = true;
            }
        }
        KGfxFont* font = chosen ? m_highlightFont : m_font;
        if ((item.mask & LVIF_TEXT) && !item.textCallback && font) {
            const i32 w = font->GetTextWidth(item.text);
            if (!pictured) {
                // Without a picture the caption sits in the middle of the cell.
                KGfxFontMetrics metrics;
                font->GetMetrics(metrics);
                captionY = cell.top + (m_cellHeight - metrics.lineHeight) / 2;
            }
            // A caption wider than the cell overhangs both sides equally: 100 in a cell of 80
            // starts 10 to the left.
            font->DrawText(surface, item.text, cell.left + (m_cellWidth - w) / 2, captionY, 0);
        }
    }
}
