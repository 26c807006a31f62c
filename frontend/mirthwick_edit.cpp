/*
 * Turns key-up messages into edits and notifications. Enter only notifies the owner, Backspace
 * shortens the text and then reports the change, and two cursor-block codes are sent on to the
 * owner as private messages.
 */
#include "frontend/mirthwick_edit.h"

#include "framework/gui_desktop.h"
#include "frontend/screen_ids.h"

IMPLEMENT_DYNCREATE(MirthwickEdit, KGuiEdit)

namespace {
constexpr u32 kKeyUpOfCursorBlock = 0x126, kKeyDownOfCursorBlock = 0x128;
}  // namespace

void MirthwickEdit::OnKeyUp(u32 key, u32, u32)
{
    if (m_readOnly)
        return;
    switch (key) {
    case VK_RETURN:
        CommandOwner(kEditEnterCode);
        break;
    case VK_BACK:
        // pop_back needs at least one character. An empty field is left as it is, yet the owner
        // still gets EN_CHANGE.
        if (!Text().empty()) {
            std::string text = Text();
            text.pop_back();
            SetText(text);
        }
        CommandOwner(EN_CHANGE);
        Invalidate();
        break;
    case kKeyUpOfCursorBlock:
        if (theKGuiDesktop)
            theKGuiDesktop->SendMessage(m_owner, kMsgScreenItem, 0, static_cast<LPARAM>(kMsgScreenItem));
        break;
    case kKeyDownOfCursorBlock:
        if (theKGuiDesktop)
            theKGuiDesktop->SendMessage(m_owner, kMsgScreenItem2, 0, static_cast<LPARAM>(kMsgScreenItem2));
        break;
    default:
        break;
    }
}
