/*
 * Builds a dialog window and its controls from a template of the dialog script, and keeps the
 * dialog's result. CreateFromTemplate looks up the template, sizes the window, then passes each
 * control through CreateControl, which picks a class and makes the window, and SetUpControl, which
 * gives it such things as fonts, text, images and ranges. The dialog's size has to be settled
 * before the controls are made, since their edges may refer to it. Later, commands come in through
 * OnCommand and go on to OnControlCommand.
 */
#include "framework/dialog_box.h"

#include "framework/animation.h"
#include "framework/dialog_store.h"
#include "framework/gui_button.h"
#include "framework/gui_combo_box.h"
#include "framework/gui_desktop.h"
#include "framework/gui_edit.h"
#include "framework/gui_element.h"
#include "framework/gui_list_box.h"
#include "framework/gui_list_ctrl.h"
#include "framework/gui_slider.h"
#include "framework/gui_static_text.h"
#include "framework/image.h"
#include "framework/manager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(KGuiDialogBox, KGuiWindow)

const CRuntimeClass* KGuiDialogBox::s_controlClasses[9] = {
    RUNTIME_CLASS(KGuiWindow),     RUNTIME_CLASS(KGuiStaticText), RUNTIME_CLASS(KGuiImageButton),
    RUNTIME_CLASS(KGuiTextButton), RUNTIME_CLASS(KGuiListCtrl),   RUNTIME_CLASS(KGuiListBox),
    RUNTIME_CLASS(KGuiEdit),       RUNTIME_CLASS(KGuiComboBox),   RUNTIME_CLASS(KGuiSliderCtrl),
};

namespace {

// The entry of s_controlClasses of a control type, or -1 for a type that
// makes no window.
int classEntry(i32 type)
{
    // The numbers are positions in s_controlClasses, so a change of order there has to be made
    // here as well. Both slider directions share one class and differ by the style CreateControl
    // gives them.
    switch (type) {
    case KGUI_CONTROL_IMAGE: return 0;
    case KGUI_CONTROL_TEXT: return 1;
    case KGUI_CONTROL_BUTTON: return 2;
    case KGUI_CONTROL_TEXTBUTTON: return 3;
    case KGUI_CONTROL_LISTCONTROL: return 4;
    case KGUI_CONTROL_LISTBOX: return 5;
    case KGUI_CONTROL_EDITFIELD: return 6;
    case KGUI_CONTROL_COMBOBOX: return 7;
    case KGUI_CONTROL_HORZSLIDER:
    case KGUI_CONTROL_VERTSLIDER: return 8;
    default: return -1;
    }
}

// Takes away every visual, and with it the fill that Create gave.
void removeVisuals(KGuiWindow* window)
{
    if (!window)
        return;
    // The upper bound is included, so the element at KGUI_ALL_STATES goes too.
    for (int i = 0; i <= KGUI_ALL_STATES; ++i)
        window->SetElementNotOwned(i, nullptr);
}

// A right or bottom edge of -1 is the dialog's client edge; an edge of 0
// gives no size, and an edge before the start none either.
i32 extent(i32 start, i32 end, i32 client)
{
    // In a client area 640 wide, a start of 20 with an end of -1 gives 620, and a start of 100
    // with an end of 80 gives 0. The difference is taken in 64 bits, so extreme edges cannot wrap.
    const i64 edge = end == -1 ? client : end;
    return edge == 0 ? 0 : static_cast<i32>(std::clamp<i64>(edge - start, 0, INT32_MAX));
}

// Warns and no more: the control stays and the rest of its set-up goes on.
void reportMissing(const KGuiControlTemplate& c, const char* what)
{
    if (theKGManager)
        theKGManager->Warning("%s: control %d: %s %s is missing or of another kind.\n", c.place.c_str(), c.id, what,
                              c.text.c_str());
}

}  // namespace

// The early stop relies on m_controlClasses being in ascending order of id. Null means that the id
// has no class of its own, and CreateControl takes the one for the control's type.
const CRuntimeClass* KGuiDialogBox::FindControlClass(i32 controlId) const
{
    for (const auto& [id, runtimeClass] : m_controlClasses) {
        if (id == controlId)
            return runtimeClass;
        if (id > controlId)
            break;
    }
    return nullptr;
}

i32 KGuiDialogBox::SetResult(i32 id)
{
    m_result = id;
    return id;
}

// Non-zero lets CreateFromTemplate put the focus on the first child; an override that sets the
// focus itself returns 0.
i32 KGuiDialogBox::OnInitDialog() { return 1; }

i32 KGuiDialogBox::OnControlCommand(i32 id, u32, LPARAM)
{
    if (m_resultOnButton) {
        // Just buttons set the result, so a command from a list or an edit field leaves it alone.
        KGuiWindow* child = GetDlgItem(this, id);
        if (child && child->IsKindOf(RUNTIME_CLASS(KGuiButton)))
            SetResult(id);
    }
    return 0;
}

LRESULT KGuiDialogBox::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word is the control's id and the high word the code: 0x00010005 is code 1 from
    // control 5. The handler's return value is not passed on.
    OnControlCommand(static_cast<i32>(LoWord(wParam)), HiWord(wParam), 0);
    return 1;
}

void KGuiDialogBox::CreateFromTemplate(i32 id)
{
    const KGuiDialogTemplate* t = KGuiDialogStore::FindDialog(id);
    if (!t || !theKGuiDesktop) {
        if (theKGManager)
            theKGManager->Warning("The dialog script holds no dialog %d.\n", id);
        return;
    }
    if (t->transparent == 1)
        ModifyStyleEx(0, WS_EX_TRANSPARENT);
    ModifyStyle(0, WS_VISIBLE);
    m_id = id;
    if (!t->background.empty()) {
        // Position alone: the size follows from the background, by SizeToContent, once that is
        // set.
        theKGuiDesktop->SetWindowPos(this, nullptr, t->x, t->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetAnimationElement(0, t->background.c_str());
        // The background is not started: it shows its frame 0.
        const auto* visual = static_cast<KGuiElementAnimation*>(GetElement(0));
        if (!visual->m_animation && theKGManager)
            theKGManager->Warning("%s: the background %s is missing or no animation.\n", t->place.c_str(), t->background.c_str());
        SizeToContent();
    } else {
        theKGuiDesktop->SetWindowPos(this, nullptr, t->x, t->y, t->width, t->height, SWP_NOZORDER);
        // A transparent dialog without a background loses the fill that Create gave it, as nothing
        // else covers that fill.
        if (t->transparent == 1)
            removeVisuals(this);
    }
    for (const KGuiControlTemplate& control : t->controls)
        if (KGuiWindow* window = CreateControl(control))
            SetUpControl(*window, control, t->defaultFont);
    if (OnInitDialog() != 0)
        theKGuiDesktop->SetFocus(m_firstChild);
}

KGuiWindow* KGuiDialogBox::CreateControl(const KGuiControlTemplate& c)
{
    const int entry = classEntry(c.type);
    if (entry < 0)
        return nullptr;  // a FRAME makes no window
    RECT client;
    GetClientSize(&client);
    // The template gives edges and Create wants sizes. The dialog's client area stands in for
    // edges of -1.
    const i32 width = extent(c.x1, c.x2, client.right), height = extent(c.y1, c.y2, client.bottom);

    const bool transparentFlag = (c.flags & KGUI_CONTROL_TRANSPARENT) != 0;
    u32 style = WS_TABSTOP | (c.hidden == 1 ? 0 : WS_VISIBLE);
    // Stays as it is for texts, list boxes and edit fields, which the switch leaves to its
    // default.
    u32 exStyle = WS_EX_TRANSPARENT;
    switch (c.type) {
    case KGUI_CONTROL_IMAGE:
    case KGUI_CONTROL_BUTTON:
    case KGUI_CONTROL_HORZSLIDER:
        exStyle = transparentFlag ? WS_EX_TRANSPARENT : 0;
        break;
    case KGUI_CONTROL_VERTSLIDER:
        exStyle = transparentFlag ? WS_EX_TRANSPARENT : 0;
        style |= TBS_VERT;
        break;
    case KGUI_CONTROL_TEXTBUTTON:
    case KGUI_CONTROL_LISTCONTROL:
        // Border and transparency exclude each other here: a control with a border is opaque, one
        // without is transparent.
        exStyle = c.border ? 0 : WS_EX_TRANSPARENT;
        style |= c.border ? WS_BORDER : 0;
        break;
    case KGUI_CONTROL_COMBOBOX:
        exStyle = 0;
        style |= CBS_DROPDOWNLIST;
        break;
    default:
        break;
    }

    // A class registered for the id goes before the one for the type, which lets a dialog use its
    // own control class.
    const CRuntimeClass* runtimeClass = FindControlClass(c.id);
    if (!runtimeClass)
        runtimeClass = s_controlClasses[entry];
    CObject* made = runtimeClass ? runtimeClass->CreateObject() : nullptr;
    // Checked before the cast, since a class from the table may make another kind of CObject.
    // Deleting null does nothing.
    if (!made || !made->IsKindOf(RUNTIME_CLASS(KGuiWindow))) {
        delete made;
        if (theKGManager)
            theKGManager->Warning("%s: control %d: its class makes no window.\n", c.place.c_str(), c.id);
        return nullptr;
    }
    auto* window = static_cast<KGuiWindow*>(made);
    if (!window->Create(exStyle, style, c.x1, c.y1, width, height, this, c.id)) {
        // A refused window is out of the tree again.
        if (theKGuiDesktop)
            theKGuiDesktop->Forget(window);
        delete window;
        return nullptr;
    }
    return window;
}

void KGuiDialogBox::SetUpControl(KGuiWindow& w, const KGuiControlTemplate& c, i32 defaultFont)
{
    KGfxFont* font = KGuiDialogStore::FindFont(c.font);
    KGfxFont* highlight = KGuiDialogStore::FindFont(c.highlightFont);
    const bool toggle = (c.flags & KGUI_CONTROL_CHECKBOX) != 0;
    // Each set-up runs only on a window of the class it is written for: a
    // class put in the table for the type may be another kind.
    switch (c.type) {
    case KGUI_CONTROL_IMAGE: {
        w.SetAnimationElement(0, c.text.c_str());
        auto* visual = static_cast<KGuiElementAnimation*>(w.GetElement(0));
        if (!visual->m_animation)
            reportMissing(c, "the animation");
        visual->Start(0);
        // The size now comes from the content, in place of the template's edges.
        w.SizeToContent();
        break;
    }
    case KGUI_CONTROL_TEXT:
        if (w.IsKindOf(RUNTIME_CLASS(KGuiStaticText))) {
            auto& text = static_cast<KGuiStaticText&>(w);
            // A font of -1 means the dialog's default font for static texts alone; the other
            // controls look up their font number as it is.
            text.SetFonts(KGuiDialogStore::FindFont(c.font == -1 ? defaultFont : c.font), nullptr);
            text.SetHAlign(c.hAlign);
            text.SetVAlign(c.vAlign);
            if (!c.text.empty())
                text.SetText(c.text);
        }
        break;
    case KGUI_CONTROL_BUTTON:
        if (w.IsKindOf(RUNTIME_CLASS(KGuiImageButton))) {
            auto& button = static_cast<KGuiImageButton&>(w);
            KGfxAnimation* animation = theKGManager ? theKGManager->GetAnimation(c.text.c_str()) : nullptr;
            if (animation)
                button.SetAnimation(animation);
            else
                reportMissing(c, "the animation");
        }
        // Tested apart from the image button, so that another class of button put in its place
        // still becomes a toggle when asked.
        if (w.IsKindOf(RUNTIME_CLASS(KGuiButton)))
            static_cast<KGuiButton&>(w).SetType(toggle ? 1 : 0);
        w.SizeToContent();
        theKGuiDesktop->ShowWindow(&w, c.hidden ? 0 : 1);
        break;
    case KGUI_CONTROL_TEXTBUTTON:
        if (!c.background.empty()) {
            w.SetAnimButtonElement(KGUI_ALL_STATES, c.background.c_str());
            // Element 0 is looked at for all the states, as the call above gave them the same
            // animation; the cast relies on that call having run.
            if (!static_cast<KGuiElementAnimation*>(w.GetElement(0))->m_animation && theKGManager)
                theKGManager->Warning("%s: control %d: the background %s is missing or no animation.\n", c.place.c_str(), c.id,
                                      c.background.c_str());
            w.SizeToContent();
        }
        if (w.IsKindOf(RUNTIME_CLASS(KGuiTextButton))) {
            auto& button = static_cast<KGuiTextButton&>(w);
            button.SetFonts(font, highlight);
            button.SetHAlign(c.hAlign);
            button.SetVAlign(c.vAlign);
            if (!c.text.empty())
                button.SetText(c.text);
        }
        if (w.IsKindOf(RUNTIME_CLASS(KGuiButton)))
            static_cast<KGuiButton&>(w).SetType(toggle ? 1 : 0);
        break;
    case KGUI_CONTROL_LISTBOX:
        if (w.IsKindOf(RUNTIME_CLASS(KGuiListBox))) {
            auto& list = static_cast<KGuiListBox&>(w);
            list.Setup(font, highlight);
            list.SetHAlign(c.hAlign);
            for (const std::string& item : c.strings)
                list.AddString(item.c_str());
        }
        break;
    case KGUI_CONTROL_EDITFIELD:
        if (w.IsKindOf(RUNTIME_CLASS(KGuiEdit))) {
            auto& edit = static_cast<KGuiEdit&>(w);
            edit.Setup(font, c.maxChars);
            edit.SetPasswordChar(c.passwordChar);
        }
        break;
    case KGUI_CONTROL_COMBOBOX:
        if (w.IsKindOf(RUNTIME_CLASS(KGuiComboBox))) {
            auto& combo = static_cast<KGuiComboBox&>(w);
            combo.Setup(font, c.listHeight, highlight);
            combo.SetHAlign(c.hAlign);
            for (const std::string& item : c.strings)
                combo.AddString(item.c_str());
            // The combo box's own children lose their visuals too. A child that is not found comes
            // back null, which removeVisuals passes over.
            removeVisuals(GetDlgItem(&combo, 1));  // the list
            removeVisuals(GetDlgItem(&combo, 0));  // the edit
        }
        break;
    case KGUI_CONTROL_HORZSLIDER:
    case KGUI_CONTROL_VERTSLIDER:
        removeVisuals(&w);
        if (w.IsKindOf(RUNTIME_CLASS(KGuiSliderCtrl))) {
            auto& slider = static_cast<KGuiSliderCtrl&>(w);
            KGfxImage* thumb = theKGManager ? theKGManager->GetImage(c.text.c_str()) : nullptr;
            // Without the image the slider still gets its range and position.
            if (thumb)
                slider.SetThumbImage(thumb);
            else
                reportMissing(c, "the image");
            // The range goes in first, so that the position is set against the template's limits
            // and not the former ones.
            slider.SetRange(c.rangeMin, c.rangeMax, false);
            slider.SetPos(c.position);
        }
        break;
    case KGUI_CONTROL_LISTCONTROL:
        if (w.IsKindOf(RUNTIME_CLASS(KGuiListCtrl)))
            static_cast<KGuiListCtrl&>(w).Setup(font, highlight);
        // Goes with the transparent style that CreateControl gave a list control without a border.
        if (!c.border)
            removeVisuals(&w);
        break;
    default:
        break;
    }
}
