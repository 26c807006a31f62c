// Fonts of the front end. KGfxFont is the interface every control draws and
// measures text through; KGfxBitmapFont takes its glyphs from a resource
// animation: the cell of frame c in layer 0 names the glyph image of the
// character code c (taken unsigned). A code beyond the frames, or whose cell
// names no image, has no glyph: it is skipped without advancing.
//
// A glyph advances by its image's stored width, except the space, which
// advances by its image's frame width (so a space needs no pixels), and the
// character spacing is added after every glyph. A font whose Load failed
// has no animation: it draws nothing and measures 0.
#pragma once

#include "framework/runtime_class.h"
#include "platform/types.h"

#include <string>
#include <string_view>

class CFile;
class KGfxAnimation;
class KGfxImage;
class KGfxSurface;

struct KGfxFontMetrics {
    i32 nominalWidth = 0;  // the animation's width field
    i32 lineHeight = 0;    // the frame height of the first glyph
};

class KGfxFont : public CObject {
    DECLARE_DYNCREATE(KGfxFont)
public:
    // The base keeps the name and has no glyphs.
    virtual bool Load(const char* name);
    virtual bool Save(CFile& file);
    // Draws at (x, y) in the surface's drawing coordinates, cut to its clip
    // rectangle; flags go to the glyph images (bit 0: keyed copy).
    virtual void DrawText(KGfxSurface& surface, std::string_view text, i32 x, i32 y, u32 flags);
    virtual i32 GetTextWidth(std::string_view text);
    virtual i32 GetTextHeight(std::string_view text);
    // Fills what the font knows; leaves the rest of out unchanged.
    virtual void GetMetrics(KGfxFontMetrics& out);

    void SetSpacing(i32 spacing) { m_spacing = spacing; }
    i32 GetSpacing() const { return m_spacing; }
    void SetLineSpacing(i32 spacing) { m_lineSpacing = spacing; }
    i32 GetLineSpacing() const { return m_lineSpacing; }
    const std::string& Name() const { return m_name; }

protected:
    std::string m_name;
    i32 m_spacing = 1;      // added after every glyph
    i32 m_lineSpacing = 1;  // added to the line height between lines
};

class KGfxBitmapFont : public KGfxFont {
    DECLARE_DYNCREATE(KGfxBitmapFont)
public:
    // Fetches the glyph animation by resource id from the framework
    // manager; false, leaving the font without glyphs, when there is none.
    bool Load(const char* name) override;
    // The glyph animation as an "ANIM" record with its images embedded.
    bool Save(CFile& file) override;
    void DrawText(KGfxSurface& surface, std::string_view text, i32 x, i32 y, u32 flags) override;
    i32 GetTextWidth(std::string_view text) override;
    i32 GetTextHeight(std::string_view text) override;
    void GetMetrics(KGfxFontMetrics& out) override;
    // Replaces the glyph animation (not owned) and takes its metrics.
    virtual void SetAnimation(KGfxAnimation* animation);

    KGfxAnimation* GetAnimation() const { return m_animation; }
    const KGfxFontMetrics& Metrics() const { return m_metrics; }

private:
    // The glyph image of the code, or null.
    KGfxImage* Glyph(u8 code) const;
    static i32 Advance(const KGfxImage& glyph, u8 code);

    KGfxAnimation* m_animation = nullptr;
    KGfxFontMetrics m_metrics;
};
