/*
 * Joins an edit field and a list box into one control that speaks the Windows combo-box messages.
 * Public calls are mostly sent to the control itself through the desktop, and the window procedure
 * then passes them to the child that can answer. Events travel the other way: the children report
 * clicks, choices and focus changes, and these become CBN_ codes for the owner. Setup must have
 * created the children first; until then most requests give -1 or do nothing. Whether the list is
 * open is read from its visibility, so resizing and showing must happen in a fixed order.
 */
#include "framework/gui_combo_box.h"

#include "framework/gui_desktop.h"
#include "framework/gui_edit.h"
#include "framework/gui_list_box.h"

#include <iterator>

IMPLEMENT_DYNCREATE(KGuiComboBox, KGuiWindow)

namespace {

// The combo-box messages that the list box answers, and its numbers for them.
struct Forward {
    u32 combo, list;
};
// wParam and lParam go to the list unchanged, so only messages whose arguments mean the same to
// both belong here.
constexpr Forward kForwards[] = {
    {CB_ADDSTRING, LB_ADDSTRING},       {CB_DELETESTRING, LB_DELETESTRING},   {CB_GETCOUNT, LB_GETCOUNT},
    {CB_GETCURSEL, LB_GETCURSEL},       {CB_GETLBTEXT, LB_GETTEXT},           {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
    {CB_INSERTSTRING, LB_INSERTSTRING}, {CB_RESETCONTENT, LB_RESETCONTENT},   {CB_FINDSTRING, LB_FINDSTRING},
    {CB_SELECTSTRING, LB_SELECTSTRING}, {CB_GETITEMDATA, LB_GETITEMDATA},     {CB_SETITEMDATA, LB_SETITEMDATA},
    {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT}, {CB_GETTOPINDEX, LB_GETTOPINDEX}, {CB_SETTOPINDEX, LB_SETTOPINDEX},
    {CB_INITSTORAGE, LB_INITSTORAGE},   {CB_SETITEMHEIGHT, LB_SETITEMHEIGHT}, {CB_GETITEMHEIGHT, LB_GETITEMHEIGHT},
};

}  // namespace

LRESULT KGuiComboBox::Send(u32 msg, WPARAM wParam, LPARAM lParam)
{
    // Going through the desktop gives these calls the same path as messages sent from outside;
    // without a desktop the answer is -1.
    return theKGuiDesktop ? theKGuiDesktop->SendMessage(this, msg, wParam, lParam) : -1;
}

void KGuiComboBox::Setup(KGfxFont* font, i32 listHeight, KGfxFont* highlightFont)
{
    KGuiDesktop* desktop = theKGuiDesktop;
    // An existing edit means that Setup has already run, and a second call must not create the
    // children again.
    if (!desktop || m_edit)
        return;
    m_font = font;
    m_highlightFont = highlightFont;
    RECT client;
    GetClientSize(&client);

    m_edit = new KGuiEdit;
    if (!m_edit->Create(0, WS_VISIBLE | WS_BORDER, 0, 0, client.right, client.bottom, this, KGUI_COMBO_EDIT_ID)) {
        // Back to null, so that later checks see no edit and Setup can be tried again.
        delete m_edit;
        m_edit = nullptr;
        return;
    }
    desktop->SetWindowPos(m_edit, nullptr, 0, 0, client.right, client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    if (Kind())
        m_edit->SetReadOnly(true);
    m_edit->Setup(font, KGUI_COMBO_EDIT_CHARS);

    m_list = new KGuiListBox;
    // Created without WS_VISIBLE, so the control starts closed. The list sits directly under the
    // edit: with a client area 20 high it begins at y 20. A negative height counts as 0.
    if (!m_list->Create(0, WS_BORDER | LBS_HASSTRINGS, 0, client.bottom, client.right, std::max(listHeight, 0), this,
                        KGUI_COMBO_LIST_ID)) {
        // The edit stays, so having an edit does not mean having a list, and the other methods
        // check m_list on its own.
        delete m_list;
        m_list = nullptr;
        return;
    }
    desktop->SetWindowPos(m_list, nullptr, 0, client.bottom, client.right, std::max(listHeight, 0), SWP_NOZORDER | SWP_FRAMECHANGED);
    m_list->Setup(font, highlightFont);
}

LRESULT KGuiComboBox::AddString(std::string_view text)
{
    // A string view need not end in a null character, but the message carries a plain C string;
    // the copy supplies the end and lives until the call returns.
    const std::string copy(text);
    return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

LRESULT KGuiComboBox::GetCurSel() { return Send(CB_GETCURSEL, 0, 0); }

// Asks the list directly, so the caller gets a string and need not size a buffer as CB_GETLBTEXT
// requires.
bool KGuiComboBox::GetLBText(i32 index, std::string& out) { return m_list && m_list->GetItemText(index, out); }

LRESULT KGuiComboBox::GetLBTextLen(i32 index) { return Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0); }

LRESULT KGuiComboBox::ShowDropDown(bool show) { return Send(CB_SHOWDROPDOWN, show ? 1 : 0, 0); }

LRESULT KGuiComboBox::GetDroppedState() { return Send(CB_GETDROPPEDSTATE, 0, 0); }

bool KGuiComboBox::Dropped() const { return m_list && m_list->IsVisible(); }

void KGuiComboBox::ShowSelection()
{
    // Starts empty, so without a list the edit is cleared.
    std::string text;
    if (m_list)
        m_list->GetItemText(m_list->m_curSel, text);
    if (m_edit)
        m_edit->SetText(text);
}

LRESULT KGuiComboBox::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    KGuiDesktop* desktop = theKGuiDesktop;
    // The bounds are numeric: messages outside this run of CB_ values, or all of them when there
    // is no desktop, take the ordinary window path.
    if (msg < CB_LIMITTEXT || msg > CB_GETITEMHEIGHT || !desktop)
        return KGuiWindow::WindowProc(msg, wParam, lParam);
    for (const Forward& f : kForwards)
        if (f.combo == msg)
            return m_list ? desktop->SendMessage(m_list, f.list, wParam, lParam) : -1;
    switch (msg) {
    case CB_LIMITTEXT: return m_edit ? desktop->SendMessage(m_edit, EM_LIMITTEXT, wParam, lParam) : -1;
    case CB_DIR:
    case CB_GETDROPPEDWIDTH: return -1;
    case CB_SETCURSEL: {
        if (!m_list)
            return -1;
        // Not in the forwarding table because the edit must follow: the list changes its selection
        // first, then ShowSelection copies the new item's text.
        const LRESULT result = desktop->SendMessage(m_list, LB_SETCURSEL, wParam, lParam);
        ShowSelection();
        return result;
    }
    case CB_SHOWDROPDOWN: {
        if (!m_list)
            return 0;
        const bool show = wParam != 0;
        // The control's own window grows by the list's height when it opens and shrinks by it when
        // it closes. With a control 20 high and a list of 60, opening gives 80 and closing gives
        // 20 again. The Dropped tests keep a repeated request from adding or removing the height
        // twice.
        const i32 listHeight = m_list->m_windowRect.Height();
        if (show && !Dropped()) {
            desktop->SetWindowPos(this, nullptr, 0, 0, m_windowRect.Width(), m_windowRect.Height() + listHeight, SWP_NOMOVE | SWP_NOZORDER);
            CommandOwner(CBN_DROPDOWN);
        } else if (!show && Dropped()) {
            desktop->SetWindowPos(this, nullptr, 0, 0, m_windowRect.Width(), m_windowRect.Height() - listHeight, SWP_NOMOVE | SWP_NOZORDER);
            CommandOwner(CBN_CLOSEUP);
        }
        // Must come after the tests above, since it changes what Dropped returns. The owner
        // therefore gets CBN_DROPDOWN while the list is still hidden and can fill it before it
        // shows.
        desktop->ShowWindow(m_list, show ? 1 : 0);
        return 1;
    }
    case CB_GETDROPPEDCONTROLRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam); rect && m_list)
            m_list->GetScreenRect(rect);
        return 0;
    case CB_GETDROPPEDSTATE: return Dropped() ? 1 : 0;
    default: return KGuiWindow::WindowProc(msg, wParam, lParam);
    }
}

// Returns 1 when the notification has been dealt with and 0 when it has not. `result` is written
// only for a choice in the list.
LRESULT KGuiComboBox::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    const auto* notify = reinterpret_cast<const KGuiFocusNotify*>(lParam);
    KGuiDesktop* desktop = theKGuiDesktop;
    if (!notify || !desktop || !m_edit || !m_list)
        return 0;
    const KGuiWindow* source = notify->source;
    const KGuiWindow* other = notify->other;
    if (source == m_edit && notify->code == KGUI_NOTIFY_CLICKED) {
        // When Kind() is 0, a click in the edit does not open or close the list.
        if (!Kind())
            return 0;
        if (Dropped()) {
            ShowDropDown(false);
            // Closing with nothing selected empties the edit and tells the owner that the
            // selection was cancelled.
            if (m_list->m_curSel < 0) {
                m_edit->SetText("");
                CommandOwner(CBN_SELENDCANCEL);
            }
            desktop->SetFocus(m_edit);
        } else {
            ShowDropDown(true);
            // Focus goes from the edit to the list, which the focus branches below treat as
            // staying inside the control, so the list is not closed again.
            desktop->SetFocus(m_list);
            desktop->SetCapture(m_list);
        }
        return 1;
    }
    if (source == m_list && notify->code == KGUI_NOTIFY_CHOSEN) {
        if (!Kind()) {
            *result = 0;
            return 1;
        }
        // The edit shows the chosen text before the owner is told, so an owner that reads it on
        // CBN_SELENDOK finds the new one.
        ShowSelection();
        CommandOwner(m_list->m_curSel >= 0 ? CBN_SELENDOK : CBN_SELENDCANCEL);
        ShowDropDown(false);
        desktop->SetFocus(m_edit);
        *result = 1;
        return 1;
    }
    if ((source == m_edit || source == m_list) && notify->code == KGUI_NOTIFY_SETFOCUS) {
        // Moving between the children keeps the focus inside.
        if (other != m_edit && other != m_list && other != this)
            CommandOwner(CBN_SETFOCUS);
        return 1;
    }
    if (source == m_edit && notify->code == KGUI_NOTIFY_KILLFOCUS) {
        // Focus leaving for another window closes the list; a move to the list or to the control
        // itself does not.
        if (other != m_list && other != this) {
            CommandOwner(CBN_KILLFOCUS);
            ShowDropDown(false);
        }
        return 1;
    }
    if (source == m_list && notify->code == KGUI_NOTIFY_KILLFOCUS) {
        if (other != m_edit && other != this) {
            // Leaving straight from the list abandons the choice, so the owner hears of the cancel
            // before the loss of focus.
            CommandOwner(CBN_SELENDCANCEL);
            CommandOwner(CBN_KILLFOCUS);
            ShowDropDown(false);
        }
        return 1;
    }
    return 0;
}

LRESULT KGuiComboBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Used only for comparison with the two children and never dereferenced, so a null or foreign
    // sender is simply ignored.
    const auto* source = reinterpret_cast<const KGuiWindow*>(lParam);
    const u32 code = HiWord(wParam);
    // With a non-zero Kind() the edit is read-only and its text is set by the control, so those
    // changes are not reported as typing.
    if (source && source == m_edit && code == EN_CHANGE && !Kind())
        CommandOwner(CBN_EDITCHANGE);
    if (source && source == m_list) {
        if (code == LBN_SELCHANGE)
            CommandOwner(CBN_SELCHANGE);
        else if (code == LBN_DBLCLK && (m_style & 1))
            CommandOwner(CBN_DBLCLK);
    }
    return 0;
}
