// The settings file parser on arbitrary bytes: it must never crash, and what
// it accepts must write out as text that reads back the same.
#include "host/settings_store.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static host::SettingsStore store("/nonexistent/fuzz.settings", true);
    static host::SettingsStore copy("/nonexistent/copy.settings", true);
    std::string error;
    if (!store.loadText(std::string_view(reinterpret_cast<const char*>(data), size), &error))
        return 0;
    std::string text = store.toText();
    if (!copy.loadText(text, &error) || copy.toText() != text)
        std::abort();
    return 0;
}
