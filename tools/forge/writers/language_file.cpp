/*
 * Builds string files and reads the text lists they are made from. The writer collects the texts
 * and their offsets side by side, then joins them behind the two counts.
 */
#include "tools/forge/writers/language_file.h"

#include "platform/types.h"

namespace forge {

namespace {

void putU32(std::string& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string writeLanguageFile(const std::vector<std::string>& strings)
{
    std::string text, offsets;
    for (const std::string& s : strings) {
        // Taken before the string is added: "ab" and "c" get offsets 0 and 3, as the zero byte
        // counts.
        putU32(offsets, static_cast<u32>(text.size()));
        text += s;
        text += '\0';
    }
    std::string out;
    putU32(out, static_cast<u32>(strings.size()));
    putU32(out, static_cast<u32>(text.size()));
    return out + text + offsets;
}

std::vector<std::string> languageStringsFromText(const std::string& text)
{
    std::vector<std::string> strings;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            strings.push_back(line);
            line.clear();
        } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            // Moves past the escaped character too, so the second backslash of a pair cannot start
            // another escape.
            line += text[++i] == 'n' ? '\n' : '\\';
        } else {
            line += c;
        }
    }
    // A last line without a line break still counts, while a closing line break adds no empty
    // string.
    if (!line.empty())
        strings.push_back(line);
    return strings;
}

}  // namespace forge
