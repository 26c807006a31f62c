// The parts that screens build in code: game buttons with their looks, text
// items in the menu fonts, the done pair and animation windows. Each is a
// child of the screen, transparent around its picture and sized to it; a
// part that cannot be made is null and the screen goes on without it.
#pragma once

#include "framework/gui_defs.h"
#include "platform/types.h"

#include <string_view>

class AnimWindow;
class KGuiWindow;
class MirthwickBtn;
class MirthwickTextBtn;

// A state's picture (a resource id) and sound (a sound name, or "").
struct ButtonLook {
    const char* picture;
    const char* sound;
};

// A picture button at (x, y) with the looks of states 0 (normal), 1 (focus
// or hover) and 2 (pressed).
MirthwickBtn* CreatePictureButton(KGuiWindow* screen, i32 id, i32 x, i32 y, const ButtonLook (&looks)[3]);
// The style of an item: shown, and reached with Tab and the arrows.
constexpr u32 kItemStyle = WS_VISIBLE | WS_TABSTOP;
// A text item at (x, y): the menu font, and under the pointer or pressed
// its second font, with the rollover sound on focus. A style without
// WS_VISIBLE makes it hidden.
MirthwickTextBtn* CreateTextButton(KGuiWindow* screen, i32 id, i32 x, i32 y, std::string_view label,
                                   u32 style = kItemStyle);
// The done item, id 10000: its plate at (527, 352) and the button on it at
// (538, 352), pressed with the sound given. The button, which has the focus;
// the plate goes to *plate when asked for.
MirthwickBtn* CreateDonePair(KGuiWindow* screen, const char* pressedSound, KGuiWindow** plate = nullptr);
// An animation window at (x, y) with the animation of the resource id.
AnimWindow* CreateAnimWindow(KGuiWindow* screen, i32 id, i32 x, i32 y, const char* animation);
// Shows or hides a part, and gives a part the focus; nothing for a part
// that was not made.
void ShowPart(KGuiWindow* part, bool visible);
void FocusPart(KGuiWindow* part);
