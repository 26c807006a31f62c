// Texts in the fixed fields of the session's records: copied bounded and
// always terminated, and a peer's text made printable before it is shown or
// logged.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <string>
#include <string_view>

// Copies at most size - 1 bytes of text (up to a zero) into the field and
// fills the rest with zeros.
void CopyTextField(char* to, std::size_t size, std::string_view text);

// The text of a field of size bytes, read up to its zero or its end, with
// every byte below 32 and 127 made '?'.
std::string PrintableField(const char* field, std::size_t size);

// The short name in a system message about a player, or "unknown" when it
// has none.
std::string SystemMessagePlayerName(const u8* message, u32 size);
// The player id in a system message about a player; 0 when it is too short.
u32 SystemMessagePlayerId(const u8* message, u32 size);
