// The text form of animations:
//   Animation [id]
//     Flags N
//     FPS N
//     FrameSize W H
//     Layer ID
//       Frame X Y "IMAGE"      ("@" for no image)
//         Flags N              (of the frame before)
//     End
//   End
// Keywords are matched without regard to letter case; other tokens are
// skipped.
#include "engine/ascii_case.h"
#include "framework/animation.h"
#include "framework/tokenizer.h"

#include <ostream>

namespace {

// The order is that of the names table in keywordOf, which casts the index of a name straight to
// Keyword. A new keyword goes in at the same place in both, before OTHER, whose value is also the
// number of real keywords.
enum Keyword { END, ANIMATION, FLAGS, FPS, FRAMESIZE, LAYER, FRAME, OTHER };

Keyword keywordOf(const std::string& token)
{
    static const char* const names[] = {"END", "ANIMATION", "FLAGS", "FPS", "FRAMESIZE", "LAYER", "FRAME"};
    for (int i = 0; i < OTHER; ++i)
        if (equalsIgnoringCase(token, names[i]))
            return static_cast<Keyword>(i);
    return OTHER;
}

}  // namespace

// Layers and images are added to whatever the animation already holds; nothing is cleared first.
// False comes back just for a missing Animation keyword: text that ends before its End still
// counts as read.
bool KGfxAnimation::ReadText(KGTokenizer& tokenizer)
{
    std::string token;
    if (!tokenizer.ReadToken(token) || keywordOf(token) != ANIMATION)
        return false;
    // The id is optional and not kept. A token with a colon is taken as the id and dropped; one
    // without, such as Flags, goes back to be read as the first keyword.
    if (tokenizer.ReadToken(token) && token.find(':') == std::string::npos)
        tokenizer.PushBack(token);

    while (!tokenizer.AtEnd() && tokenizer.ReadToken(token)) {
        switch (keywordOf(token)) {
        case END:
            return true;
        case FLAGS:
            m_header.flags = static_cast<u8>(tokenizer.ReadNumber());
            break;
        case FPS:
            m_header.fps = static_cast<u8>(tokenizer.ReadNumber());
            break;
        case FRAMESIZE:
            m_header.width = static_cast<u16>(tokenizer.ReadNumber());
            m_header.height = static_cast<u16>(tokenizer.ReadNumber());
            break;
        case LAYER: {
            const int layer = AddLayer(static_cast<u32>(tokenizer.ReadNumber()), -1);
            // Each layer counts its own Frame lines from 0, so the third Frame line of a layer
            // fills its cell 2.
            int frame = 0;
            while (!tokenizer.AtEnd() && tokenizer.ReadToken(token)) {
                const Keyword k = keywordOf(token);
                if (k == END)
                    break;
                if (k == FRAME) {
                    KGfxAnimCell cell;
                    cell.x = static_cast<i16>(tokenizer.ReadNumber());
                    cell.y = static_cast<i16>(tokenizer.ReadNumber());
                    std::string name;
                    tokenizer.ReadToken(name);
                    if (name != "@") {
                        // Cut before the search, so that long names agreeing in their first
                        // ANIM_MAX_NAME characters share one image.
                        name = name.substr(0, ANIM_MAX_NAME);
                        int found = -1;
                        for (int i = 0; i < ImageCount() && found < 0; ++i)
                            if (m_images[static_cast<size_t>(i)].name == name)
                                found = i;
                        if (found < 0)
                            found = AddImage(name.c_str(), -1);
                        cell.image = found < 0 ? ANIM_NO_IMAGE : static_cast<u16>(found);
                    }
                    // A layer refused for want of room still reads its lines.
                    if (layer < 0 || frame >= 0xFFFF)
                        continue;
                    // The frame count is common to all layers and grows to the longest: a layer of
                    // 5 frames after one of 3 takes it from 3 to 5 in single steps, each made
                    // before the cell is set.
                    if (frame >= m_header.frameCount)
                        SetFrameCount(m_header.frameCount + 1u);
                    SetCell(layer, frame++, cell);
                } else if (k == FLAGS) {
                    // Read before the test, so that the number is consumed even when there is no
                    // frame to give it to.
                    const u32 flags = static_cast<u32>(tokenizer.ReadNumber());
                    if (frame > 0 && layer >= 0) {
                        KGfxAnimCell cell = GetCell(layer, frame - 1);
                        cell.flags = flags;
                        SetCell(layer, frame - 1, cell);
                    }
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool KGfxAnimation::WriteText(std::ostream& out) const
{
    out << "Animation\n";
    // The braces widen the u8 to int; the stream would print a u8 as a character.
    out << "  Flags " << int{m_header.flags} << "\n";
    out << "  FPS " << int{m_header.fps} << "\n";
    if (m_header.width)
        out << "  FrameSize " << m_header.width << " " << m_header.height << "\n";
    for (int l = 0; l < LayerCount(); ++l) {
        out << "  Layer " << m_layers[static_cast<size_t>(l)].id << "\n";
        for (int f = 0; f < FrameCount(); ++f) {
            const KGfxAnimCell cell = GetCell(l, f);
            // An image index outside the table is written as "@", the same as no image.
            const bool known = cell.image != ANIM_NO_IMAGE && cell.image < m_images.size();
            out << "    Frame " << cell.x << " " << cell.y << " \"" << (known ? m_images[cell.image].name : "@") << "\"\n";
            if (cell.flags)
                out << "      Flags " << cell.flags << "\n";
        }
        out << "  End\n";
    }
    out << "End\n";
    return true;
}
