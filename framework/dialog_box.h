// The window of every screen described in the dialog script. After the
// screen window has been created, CreateFromTemplate turns the template of
// its id into the window's own place and looks and one child window per
// control, of the class that the control's type names in s_controlClasses
// (or that m_controlClasses gives its id). Controls report to the dialog
// with WM_COMMAND, which reaches OnControlCommand.
#pragma once

#include "framework/gui_window.h"

#include <utility>
#include <vector>

struct KGuiControlTemplate;

class KGuiDialogBox : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiDialogBox)
public:
    // Builds the dialog of the id; a dialog the script does not hold
    // leaves the window as it is.
    virtual void CreateFromTemplate(i32 id);
    virtual i32 SetResult(i32 id);
    // Nonzero: the builder gives the focus to the first child.
    virtual i32 OnInitDialog();
    // With m_resultOnButton set, a command from a button child becomes the
    // result; 0.
    virtual i32 OnControlCommand(i32 id, u32 code, LPARAM lParam);

    // Passes the control id and code on to OnControlCommand; 1.
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The class given to the control id, or none.
    const CRuntimeClass* FindControlClass(i32 controlId) const;

    // The classes of the control types: IMAGE, TEXT, BUTTON, TEXTBUTTON,
    // LISTCONTROL, LISTBOX, EDITFIELD, COMBOBOX and the two sliders. The
    // front end puts its own button classes in entries 2 and 3.
    static const CRuntimeClass* s_controlClasses[9];

    // Per dialog: classes by control id, ascending by id.
    std::vector<std::pair<i32, const CRuntimeClass*>> m_controlClasses;
    i32 m_result = 0;
    i32 m_resultOnButton = 0;

private:
    // Makes and sets up one control; the window, or null when it could not
    // be made.
    KGuiWindow* CreateControl(const KGuiControlTemplate& control);
    void SetUpControl(KGuiWindow& window, const KGuiControlTemplate& control, i32 defaultFont);
};
