// A data store's file read or written whole, through the file layer.
#pragma once

#include <string>
#include <string_view>

// The file's bytes; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes);

// Writes the bytes into a temporary file beside the path, flushes it and
// renames it over the path, so that a failure leaves the old file whole.
bool writeStoredFile(const std::string& path, std::string_view bytes);
