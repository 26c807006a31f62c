// The player record's stored form on any bytes: indices stay in range, and
// what it keeps writes and reads back unchanged.
#include "engine/file_object.h"
#include "gameplay/player.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    Tplayer& p = LocalPlayer;
    MemFile input(data, size);
    if (!p.Load("Player", &input))
        return 0;
    if (p.m_levelIndex < 0 || p.m_levelIndex >= kLevelSlots || p.m_selectedItem < 0 || p.m_selectedItem >= kItemKinds)
        std::abort();
    MemFile written;
    p.Save("Player", &written);
    MemFile reread(written.Bytes());
    if (!p.Load("Player", &reread))
        std::abort();
    MemFile rewritten;
    p.Save("Player", &rewritten);
    if (rewritten.Bytes() != written.Bytes())
        std::abort();
    return 0;
}
