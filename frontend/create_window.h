// Makes a framework window of a run-time class.
#pragma once

#include "framework/gui_window.h"

// An object of the class created as a window at (left, top), right - left
// wide and bottom - top high (a right or bottom of 0 gives 0). Null when the
// class makes no window or the creation is refused; the object is deleted
// then.
KGuiWindow* CreateWindowOfClass(const CRuntimeClass* windowClass, u32 exStyle, u32 style, const RECT& rect,
                                KGuiWindow* parent, i32 id);
