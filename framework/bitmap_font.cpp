/*
 * Turns text into glyph images drawn side by side, and measures it by the same walk. Load fetches
 * an animation and hands it to SetAnimation, which takes the metrics. Drawing and measuring width
 * then go character by character through Glyph for the image and Advance for the step, so both
 * skip the same codes. The base class versions draw nothing and measure 0.
 */
#include "framework/bitmap_font.h"

#include "framework/animation.h"
#include "framework/image.h"
#include "framework/manager.h"
#include "framework/surface.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(KGfxFont, CObject)
IMPLEMENT_DYNCREATE(KGfxBitmapFont, KGfxFont)

bool KGfxFont::Load(const char* name)
{
    m_name = name ? name : "";
    return true;
}

bool KGfxFont::Save(CFile&) { return true; }

void KGfxFont::DrawText(KGfxSurface&, std::string_view, i32, i32, u32) {}

i32 KGfxFont::GetTextWidth(std::string_view) { return 0; }

i32 KGfxFont::GetTextHeight(std::string_view) { return 0; }

void KGfxFont::GetMetrics(KGfxFontMetrics&) {}

bool KGfxBitmapFont::Load(const char* name)
{
    KGfxFont::Load(name);
    KGfxAnimation* animation = theKGManager ? theKGManager->GetAnimation(m_name.c_str()) : nullptr;
    // Called with null too, so that a failed load drops the earlier animation and its metrics.
    SetAnimation(animation);
    return animation != nullptr;
}

bool KGfxBitmapFont::Save(CFile& file)
{
    if (m_animation)
        m_animation->WriteRecord(file, true);
    return true;
}

void KGfxBitmapFont::SetAnimation(KGfxAnimation* animation)
{
    m_animation = animation;
    // Cleared first, because GetMetrics leaves alone the fields it cannot fill, and the former
    // animation's values would stay.
    m_metrics = {};
    GetMetrics(m_metrics);
}

KGfxImage* KGfxBitmapFont::Glyph(u8 code) const
{
    if (!m_animation || code >= m_animation->FrameCount())
        return nullptr;
    const KGfxAnimCell cell = m_animation->GetCell(0, code);
    return cell.image == ANIM_NO_IMAGE ? nullptr : m_animation->GetImage(cell.image);
}

i32 KGfxBitmapFont::Advance(const KGfxImage& glyph, u8 code)
{
    const u32 width = code == ' ' ? glyph.m_header.frameWidth : glyph.m_header.width;
    return static_cast<i32>(std::min<u32>(width, 0xFFFF));
}

void KGfxBitmapFont::GetMetrics(KGfxFontMetrics& out)
{
    if (!m_animation)
        return;
    out.nominalWidth = m_animation->m_header.width;
    for (int code = 0; code < 256; ++code)
        if (const KGfxImage* glyph = Glyph(static_cast<u8>(code))) {
            out.lineHeight = static_cast<i32>(std::min<u32>(glyph->m_header.frameHeight, 0xFFFF));
            return;
        }
}

i32 KGfxBitmapFont::GetTextWidth(std::string_view text)
{
    if (!m_animation)
        return 0;
    // Summed in 64 bits and clamped at the end. Three glyphs 8 wide with spacing 1 give 27, less
    // the spacing after the last one: 26.
    i64 width = 0;
    for (char c : text)
        if (const KGfxImage* glyph = Glyph(static_cast<u8>(c)))
            width += Advance(*glyph, static_cast<u8>(c)) + i64{m_spacing};
    if (!text.empty())
        width -= m_spacing;
    return static_cast<i32>(std::clamp<i64>(width, INT32_MIN, INT32_MAX));
}

i32 KGfxBitmapFont::GetTextHeight(std::string_view text)
{
    u32 height = 0;
    for (char c : text)
        if (const KGfxImage* glyph = Glyph(static_cast<u8>(c)))
            height = std::max(height, glyph->m_header.frameHeight);
    return static_cast<i32>(std::min<u32>(height, 0xFFFF));
}

void KGfxBitmapFont::DrawText(KGfxSurface& surface, std::string_view text, i32 x, i32 y, u32 flags)
{
    if (!m_animation)
        return;
    KGfxRect clip;
    surface.GetClipRect(&clip);
    // The sum is made in 64 bits, so a y near the i32 limit cannot wrap.
    if (i64{y} + m_metrics.lineHeight < clip.top || y >= clip.bottom)
        return;
    // Pass over the glyphs that end left of the clip without drawing them.
    i64 at = x;
    size_t first = 0;
    for (; first < text.size(); ++first) {
        const u8 code = static_cast<u8>(text[first]);
        const KGfxImage* glyph = Glyph(code);
        if (!glyph)
            continue;
        // With the clip starting at 100, x at 80 and steps of 9, two glyphs end at 89 and 98 and
        // are passed over; the third reaches 107, so drawing starts with it at 98.
        const i64 step = Advance(*glyph, code) + i64{m_spacing};
        if (at + step >= clip.left)
            break;
        at += step;
    }
    for (size_t i = first; i < text.size() && at <= clip.right; ++i) {
        const u8 code = static_cast<u8>(text[i]);
        KGfxImage* glyph = Glyph(code);
        if (!glyph)
            continue;
        // A glyph whose position does not fit an i32 is not drawn but still moves the position on.
        if (at >= INT32_MIN && at <= INT32_MAX)
            glyph->Draw(surface, static_cast<i32>(at), y, -1, -1, 0, 0, flags, 0);
        at += Advance(*glyph, code) + i64{m_spacing};
    }
}
