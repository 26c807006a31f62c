// The program folder: the game's data is found relative to it.
#pragma once

#include "platform/types.h"

// Makes the program folder the current folder; non-zero on success.
i32 SetProgramDirectory();
