// The game's text button: a game button with a label drawn in a font per
// state (a state without a font shows no label).
#pragma once

#include "framework/text_block.h"
#include "frontend/mirthwick_btn.h"

#include <string_view>

class KGfxFont;

class MirthwickTextBtn : public MirthwickBtn {
    DECLARE_DYNCREATE(MirthwickTextBtn)
public:
    using MirthwickBtn::SetState;
    // The game button's state, then the state's font; a font for state 0
    // lays the label out again.
    void SetState(int state, KGfxFont* font, std::string resourceId, std::string soundName);
    // The label; a window without a width or height grows to it.
    void SetText(std::string_view text);
    void UpdateLayout();
    KGuiTextBlock& TextBlock() { return m_textBlock; }
    // The fonts (normal; highlight for hover and pressed), background and
    // text of a TEXTBUTTON of the dialog script.
    void TakeTemplateLooks(const KGuiControlTemplate& control) override;

    // The label over the client area in the state-0 font.
    void SizeToContent() override;
    void Draw(KGfxSurface& surface) override;
    void SetHAlign(int alignment) override;
    void SetVAlign(int alignment) override;

    KGfxFont* m_font[kButtonStates] = {};

private:
    KGuiTextBlock m_textBlock;
};
