/*
 * Turns a run-time class into a live window in two steps, making the object and then creating its
 * window, and hands back either a created window or null with no object left over.
 */
#include "frontend/create_window.h"

KGuiWindow* CreateWindowOfClass(const CRuntimeClass* windowClass, u32 exStyle, u32 style, const RECT& rect,
                                KGuiWindow* parent, i32 id)
{
    CObject* object = windowClass ? windowClass->CreateObject() : nullptr;
    if (!object)
        return nullptr;
    auto* window = dynamic_cast<KGuiWindow*>(object);
    if (!window) {
        delete object;
        return nullptr;
    }
    const i32 width = rect.right ? rect.right - rect.left : 0, height = rect.bottom ? rect.bottom - rect.top : 0;
    if (window->Create(exStyle, style, rect.left, rect.top, width, height, parent, id))
        return window;
    delete window;
    return nullptr;
}
