// A data store's file read or written whole, through the file layer.
#pragma once

#include <string>
#include <string_view>

// The file's bytes; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes);

// Replaces the file with the bytes through a temporary file that is flushed
// and renamed over it, so that a failure leaves the old file whole. Names
// the file layer would refuse are refused.
bool writeStoredFile(const std::string& path, std::string_view bytes);
