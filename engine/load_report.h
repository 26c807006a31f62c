// How the data-file loaders report a refused file: the text goes to the log
// or to an information box, and the last one stays readable, so that forge
// and the tests can show why a file failed.
#pragma once

#include "platform/types.h"

#include <string>

// Logs the line and remembers it.
void LogLoadFailure(const char* format, ...) MW_PRINTF(1, 2);
// Shows the text in an information box and remembers it.
void ShowLoadFailure(const char* format, ...) MW_PRINTF(1, 2);
// The last text reported by either, empty after ClearLoadFailure.
const std::string& LastLoadFailure();
void ClearLoadFailure();
