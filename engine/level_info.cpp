/*
 * Holds the shared level info record and bounds its stored texts.
 */
#include "engine/level_info.h"

#include <initializer_list>

LevelInfo LevelInfoBlock;

void LevelInfo::TerminateTexts()
{
    for (u32 at : {51u, 83u, 115u, 147u, 179u})
        bytes[at + kNameSize - 1] = 0;
    // The last message ends at 211 + 16 * 512 = 8403, where sound names begin.
    for (int i = 0; i < kLevelMessageCount; ++i)
        bytes[211 + kMessageSize * i + kMessageSize - 1] = 0;
    for (int i = 0; i < kLevelSoundCount; ++i)
        bytes[8403 + kSoundNameSize * i + kSoundNameSize - 1] = 0;
}
