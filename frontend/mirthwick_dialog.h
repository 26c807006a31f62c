// The base of every screen: a dialog box that gives no control the focus by
// itself (each screen focuses its own first item) and takes Esc as a press
// of its done or back item, control id 10000.
//
// A screen names the resource packages it unloads when it goes; they are
// unloaded as it is destroyed, after its children have been destroyed and
// given back what they hold, so that no child releases a picture of a
// package that is already unloaded. That happens at once, although the
// desktop deletes the windows later: the next screen, made meanwhile, loads
// the packages it shares with this one afresh instead of finding pictures
// that are about to go.
#pragma once

#include "framework/dialog_box.h"

#include <initializer_list>
#include <string>
#include <vector>

class CMirthwickDialog : public KGuiDialogBox {
    DECLARE_DYNCREATE(CMirthwickDialog)
public:
    // Deletes the children that are left, then unloads the packages unless
    // that was done when the screen was destroyed.
    ~CMirthwickDialog() override;

    // Destroys the children, then unloads the packages.
    void OnDestroy() override;

    // Builds the template, then gives the game's buttons among its controls
    // the looks, fonts and texts that the template names.
    void CreateFromTemplate(i32 id) override;
    // 0: no control takes the focus by itself.
    i32 OnInitDialog() override;
    // Esc: sends WM_COMMAND 10000 to the screen itself; true, so that the
    // key goes no further.
    virtual bool OnCancel();

    // Packages (as "interface.res") to unload when the screen goes.
    void UnloadWithScreen(std::initializer_list<const char*> files);

private:
    void UnloadPackages();

    std::vector<std::string> m_unloadFiles;
};
