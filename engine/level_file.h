// Level files (".lvl", signature "LEVL" 00 BA BE 00): the info block, the
// events, the layer sections and the layer maps, four zlib streams after the
// shared 82-byte header (level_header.h).
#pragma once

#include "platform/types.h"

#include <string>

struct FileHandle;

constexpr u16 kLevelVersion = 0x0100;

// Loads "name.lvl" (any extension replaced), or the file at path when the
// caller has looked it up (fileFind). 0, or an error code of level_header.h
// with its "Warning! LoadLevel(%s): ..." line in the log.
i32 LoadLevel(const char* name, const char* path = nullptr);

// Reads and unpacks a whole level from an open file of `size` bytes. On
// failure the level tables are left empty (the state of no level); what was
// loaded for it (libraries, base objects, pool memory) goes with the next
// UnloadLevel.
i32 ReadLevelFile(FileHandle* file, const char* name, u32 size);

// The base-object file ("Events.bres") that ended the last ReadLevelFile
// with kBaseObjectsDamaged; "" after any other outcome.
const std::string& DamagedBaseObjectFile();
