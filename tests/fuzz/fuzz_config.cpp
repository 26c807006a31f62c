// The configuration file "Mirthwick.cfg" on any bytes: whatever it holds,
// every field ends in its range, a file that was not taken whole says why,
// and the configuration then writes out as a file that reads back whole and
// the same.
#include "gameplay/app_info.h"
#include "gameplay/config_file.h"
#include "gameplay/game_state.h"
#include "platform/sound.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

namespace {

void checkRanges()
{
    for (const ControlEntry& entry : ControlTable)
        if (entry.bindingSet >= BINDING_SETS || entry.keyboardSet > BINDING_SETS || entry.device > DEVICE_LIMIT)
            std::abort();
    for (const auto& set : ControlBindings)
        for (const auto& action : set)
            for (u32 code : action)
                if (!IsValidBindingCode(code))
                    std::abort();
    if (sndEffectsOn > 1 || sndMusicOn > 1 || sndEffectsVolume < 0 || sndEffectsVolume > VOLUME_MAX ||
        sndMusicVolume < 0 || sndMusicVolume > VOLUME_MAX || Difficulty < DIFFICULTY_EASY || Difficulty > DIFFICULTY_NETWORK)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    platformHooks.appInfo = &GameAppInfo;
    SetDefaultConfig();
    std::string problem;
    ConfigRead read = ApplyConfigBytes(fuzz::text(data, size), size, &problem);
    if ((read == ConfigRead::Whole) != problem.empty())
        std::abort();
    checkRanges();

    std::array<u8, CONFIG_FILE_SIZE> written = ConfigFileBytes();
    SetDefaultConfig();
    if (ApplyConfigBytes(fuzz::text(written.data(), written.size()), written.size(), &problem) != ConfigRead::Whole ||
        ConfigFileBytes() != written)
        std::abort();
    return 0;
}
