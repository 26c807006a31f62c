// Fuzzes the "ANIM" reader and the animation text form: what reads is
// walked cell by cell, written again and read back.
#include "framework/animation.h"
#include "framework/file.h"
#include "framework/tokenizer.h"
#include "tests/fuzz/fuzz_folder.h"

#include <sstream>
#include <vector>

namespace {

// Tries the same bytes twice: as a binary record, which must survive being written and read again
// with equal frame and layer counts, and as text through a tokenizer. Whatever reads is walked
// here, and a broken expectation traps.
void walk(KGfxAnimation& animation)
{
    for (int l = 0; l < animation.LayerCount(); ++l)
        for (int f = 0; f < animation.FrameCount(); ++f) {
            const KGfxAnimCell cell = animation.GetCell(l, f);
            fuzz::sink = fuzz::sink + cell.image + static_cast<u16>(cell.x) + cell.flags;
            if (animation.GetImage(cell.image))
                __builtin_trap();  // nothing resolves images here
        }
    for (const KGfxAnimImageEntry& entry : animation.m_images)
        fuzz::sink = fuzz::sink + static_cast<unsigned>(entry.name.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<u8> bytes(data, data + size);
    {
        CMemFile file(bytes.data(), bytes.size());
        KGfxAnimation animation;
        if (animation.ReadRecord(file)) {
            walk(animation);
            CMemFile out;
            animation.WriteRecord(out, false);
            // Writing leaves the position behind the record, so the file is rewound before it is
            // read back.
            out.SeekTo(0, CFile::Begin);
            KGfxAnimation again;
            if (!again.ReadRecord(out) || again.FrameCount() != animation.FrameCount() || again.LayerCount() != animation.LayerCount())
                __builtin_trap();
        }
    }
    {
        // A second file over the same bytes starts at the beginning, wherever the binary reader
        // stopped.
        CMemFile file(bytes.data(), bytes.size());
        KGTokenizer tokenizer;
        tokenizer.Attach(file);
        KGfxAnimation animation;
        if (animation.ReadText(tokenizer)) {
            walk(animation);
            std::ostringstream text;
            animation.WriteText(text);
        }
        // Drains the tokens that ReadText left, whether it succeeded or gave up partway, so the
        // length limit is checked on the remaining input too.
        std::string token;
        while (tokenizer.ReadToken(token))
            if (token.size() > KGTokenizer::kMaxToken)
                __builtin_trap();
    }
    return 0;
}
