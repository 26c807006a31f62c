/*
 * Writes text into fixed-size message fields and reads a player's name and id back out of system
 * messages, with fallbacks for short ones.
 */
#include "multiplayer/text_fields.h"

#include "engine/little_endian.h"
#include "host/net_session.h"

#include <algorithm>
#include <cstring>

void CopyTextField(char* to, std::size_t size, std::string_view text)
{
    if (size == 0)
        return;
    // Stops at the first zero or at size - 1: with size 4, "Dorothy" leaves "Dor" and a
    // terminator.
    const std::size_t n = std::min(text.find('\0') == std::string_view::npos ? text.size() : text.find('\0'), size - 1);
    std::memcpy(to, text.data(), n);
    std::memset(to + n, 0, size - n);
}

std::string PrintableField(const char* field, std::size_t size)
{
    // A full field may have no terminator, so the scan ends at size.
    const std::size_t n = strnlen(field, size);
    return host::boundedText(std::string_view(field, n), n);
}

std::string SystemMessagePlayerName(const u8* message, u32 size)
{
    if (size < host::kSystemPlayerMessageSize)
        return "unknown";
    const std::string name = PrintableField(reinterpret_cast<const char*>(message + 8), 64);
    return name.empty() ? "unknown" : name;
}

u32 SystemMessagePlayerId(const u8* message, u32 size) { return size >= 8 ? loadU32(message + 4) : 0; }
