// What the controls that hold a text block share.
#pragma once

class KGfxFont;
class KGuiTextBlock;
class KGuiWindow;

// Sets the block up over the window's client area in screen coordinates,
// with the window's alignment. A client width or height of 0 stays 0, so
// that the block grows to its text.
void KGuiSetUpTextBlock(const KGuiWindow& window, KGuiTextBlock& block, KGfxFont* font, KGfxFont* highlightFont);

// A text button's layout: a client width or height of 0 takes the text's,
// the window grows to it with its frame (CalcWindowRect), and the block is
// laid over the window's screen rectangle. Nothing without text.
void KGuiFitTextButton(KGuiWindow& window, KGuiTextBlock& block);
