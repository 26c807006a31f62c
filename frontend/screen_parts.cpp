/*
 * Makes the child windows that screens are put together from. Each creator goes through
 * createChild, which supplies the transparent style and a size of zero, and then sets the part's
 * content. A failed creation comes back as null, which ShowPart and FocusPart accept, so a screen
 * can pass on what it got without checking.
 */
#include "frontend/screen_parts.h"

#include "framework/gui_desktop.h"
#include "frontend/anim_window.h"
#include "framework/bitmap_font.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/screen_ids.h"

namespace {

constexpr const char* kRollover = "guisound\\rollover";

KGuiWindow* createChild(const CRuntimeClass* windowClass, KGuiWindow* screen, i32 id, i32 x, i32 y, u32 style)
{
    return CreateWindowOfClass(windowClass, WS_EX_TRANSPARENT, style, {x, y, 0, 0}, screen, id);
}

}  // namespace

MirthwickBtn* CreatePictureButton(KGuiWindow* screen, i32 id, i32 x, i32 y, const ButtonLook (&looks)[3])
{
    auto* button = static_cast<MirthwickBtn*>(createChild(RUNTIME_CLASS(MirthwickBtn), screen, id, x, y, kItemStyle));
    if (!button)
        return nullptr;
    // A null picture or sound in a look is passed on as an empty string.
    for (int state = 0; state < 3; ++state)
        button->SetState(state, looks[state].picture ? looks[state].picture : "", looks[state].sound ? looks[state].sound : "");
    // This has to follow the SetState calls, because the pictures they set determine the size.
    button->SizeToContent();
    return button;
}

MirthwickTextBtn* CreateTextButton(KGuiWindow* screen, i32 id, i32 x, i32 y, std::string_view label, u32 style)
{
    auto* button = static_cast<MirthwickTextBtn*>(createChild(RUNTIME_CLASS(MirthwickTextBtn), screen, id, x, y, style));
    if (!button)
        return nullptr;
    // Without a GUI manager the button is still made, with null fonts.
    KGfxFont* normal = GuiManager ? GuiManager->GetFont15Up() : nullptr;
    KGfxFont* lit = GuiManager ? GuiManager->GetFont15Down() : nullptr;
    button->SetState(0, normal, "", "");
    // States 1 and 2 share the lit font, but only state 1 has the rollover sound, so pressing adds
    // no second one.
    button->SetState(1, lit, "", kRollover);
    button->SetState(2, lit, "", "");
    button->SetText(label);
    return button;
}

MirthwickBtn* CreateDonePair(KGuiWindow* screen, const char* pressedSound, KGuiWindow** plate)
{
    // The plate shares the button's id but lacks WS_TABSTOP, so it is not itself a stop for the
    // Tab key.
    KGuiWindow* background = (createChild(RUNTIME_CLASS(KGuiWindow), screen, kDoneItemId, 527, 352, WS_VISIBLE));
    if (background) {
        background->SetImageElement(KGUI_ALL_STATES, "donebutton:Idonebkg");
        background->SizeToContent();
    }
    // Written even when the plate could not be made, so the caller's pointer is then null, not
    // stale.
    if (plate)
        *plate = background;
    const ButtonLook looks[3] = {
        {"donebutton:Idonen", ""}, {"donebutton:Idonehi", kRollover}, {"donebutton:Idonedown", pressedSound}};
    MirthwickBtn* button = CreatePictureButton(screen, kDoneItemId, 538, 352, looks);
    // Taking the focus here means that a screen wanting another part focused first must call
    // FocusPart after this.
    if (button && theKGuiDesktop)
        theKGuiDesktop->SetFocus(button);
    return button;
}

AnimWindow* CreateAnimWindow(KGuiWindow* screen, i32 id, i32 x, i32 y, const char* animation)
{
    auto* window = static_cast<AnimWindow*>(createChild(RUNTIME_CLASS(AnimWindow), screen, id, x, y, WS_VISIBLE));
    if (window)
        window->SetAnimation(animation);
    return window;
}

void ShowPart(KGuiWindow* part, bool visible)
{
    if (part && theKGuiDesktop)
        theKGuiDesktop->ShowWindow(part, visible ? 1 : 0);
}

void FocusPart(KGuiWindow* part)
{
    if (part && theKGuiDesktop)
        theKGuiDesktop->SetFocus(part);
}
