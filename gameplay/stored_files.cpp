/*
 * Decides from a name alone whether it belongs to the game's stored files. The name is lowered
 * once, then compared with the fixed names, the numbered slot pattern and the macro ending.
 */
#include "gameplay/stored_files.h"

#include "gameplay/config_file.h"

#include <cctype>
#include <string>

namespace {

std::string lowerCase(const char* text)
{
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// "savegame.N" for any slot number N the format "%d" writes.
bool isSlotFile(const std::string& name)
{
    const std::string prefix = "savegame.";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t at = prefix.size();
    // A minus sign is accepted because "%d" writes one; "savegame.-" still fails for want of a
    // digit.
    if (at < name.size() && name[at] == '-')
        ++at;
    if (at == name.size())
        return false;
    for (; at < name.size(); ++at)
        if (!std::isdigit(static_cast<unsigned char>(name[at])))
            return false;
    return true;
}

}  // namespace

bool IsStoredFileName(const char* name)
{
    if (!name)
        return false;
    const std::string lower = lowerCase(name);
    // Needs a character before the ending: "a.q7m" passes, ".q7m" does not.
    const bool macro = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".q7m") == 0;
    return lower == lowerCase(CONFIG_FILE_NAME) || lower == "savegame.log" || lower == HIGH_SCORE_FILE_NAME ||
           isSlotFile(lower) || macro;
}
