#include "frontend/mirthwick_dialog.h"

#include "framework/dialog_store.h"
#include "framework/gui_desktop.h"
#include "frontend/gui_resources.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_ids.h"

#include <vector>

IMPLEMENT_DYNCREATE(CMirthwickDialog, KGuiDialogBox)

CMirthwickDialog::~CMirthwickDialog()
{
    // A screen deleted by hand still has its children here; they give back
    // what they hold while its packages are loaded.
    while (m_firstChild)
        delete m_firstChild;
    UnloadPackages();
}

void CMirthwickDialog::OnDestroy()
{
    KGuiDialogBox::OnDestroy();
    DestroyChildren();
    UnloadPackages();
}

void CMirthwickDialog::UnloadPackages()
{
    for (const std::string& file : m_unloadFiles)
        UnloadResourceFile(file.c_str());
    m_unloadFiles.clear();
}

void CMirthwickDialog::CreateFromTemplate(i32 id)
{
    KGuiDialogBox::CreateFromTemplate(id);
    const KGuiDialogTemplate* t = KGuiDialogStore::FindDialog(id);
    if (!t)
        return;
    // The builder made one window per control, in the template's order and
    // after any that the screen made itself; a control that made no window
    // is not among them.
    std::vector<KGuiWindow*> children;
    for (KGuiWindow* c = m_firstChild; c; c = c->m_nextSibling)
        children.push_back(c);
    size_t next = 0;
    for (const KGuiControlTemplate& control : t->controls) {
        if (control.type != KGUI_CONTROL_BUTTON && control.type != KGUI_CONTROL_TEXTBUTTON)
            continue;
        for (size_t i = next; i < children.size(); ++i) {
            auto* button = dynamic_cast<MirthwickBtn*>(children[i]);
            if (!button || button->m_id != control.id)
                continue;
            button->TakeTemplateLooks(control);
            next = i + 1;
            break;
        }
    }
}

i32 CMirthwickDialog::OnInitDialog() { return 0; }

bool CMirthwickDialog::OnCancel()
{
    if (theKGuiDesktop)
        theKGuiDesktop->SendMessage(this, WM_COMMAND, static_cast<WPARAM>(kDoneItemId), reinterpret_cast<LPARAM>(this));
    return true;
}

void CMirthwickDialog::UnloadWithScreen(std::initializer_list<const char*> files)
{
    for (const char* file : files)
        m_unloadFiles.emplace_back(file);
}
