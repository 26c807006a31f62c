// What the controls that hold a text block share.
#pragma once

class KGfxFont;
class KGuiTextBlock;
class KGuiWindow;

// Sets the block up over the window's client area in screen coordinates,
// with the window's alignment. A client width or height of 0 stays 0, so
// that the block grows to its text.
void KGuiSetUpTextBlock(const KGuiWindow& window, KGuiTextBlock& block, KGfxFont* font, KGfxFont* highlightFont);
