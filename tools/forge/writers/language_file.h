// Language string files (".Q7S"): u32 string count, u32 text size, the
// zero-terminated strings, then a u32 offset per string into the text.
#pragma once

#include <string>
#include <vector>

namespace forge {

// The file holding these strings in order; its count is the number given.
std::string writeLanguageFile(const std::vector<std::string>& strings);

// The strings of a text list: one per line (LF or CR LF), "\n" in a line
// standing for a line break and "\\" for a backslash.
std::vector<std::string> languageStringsFromText(const std::string& text);

}  // namespace forge
