// The text of the "Out of Memory" dialog that winAllocRaw shows when the
// system refuses a block.
#pragma once

#include "host/system_info.h"
#include "platform/types.h"

#include <string>

// Bytes as the dialog shows them: (magnitude + 512) / 1024 with "." between
// groups of three digits and "-" in front of a negative value.
std::string memFormatKb(i64 bytes);

std::string memOutOfMemoryText(u32 size, const host::MemoryStatus& status);
