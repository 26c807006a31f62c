/*
 * Converts a MacroFile to its little-endian byte form and back. The writer appends fixed-width
 * text, u32 fields and u16 entries to one string. The reader follows the same layout and compares
 * the end of each variable-length part with the byte count before reading it, so the first
 * mismatch comes back as text.
 */
#include "tools/forge/writers/macro_file.h"

namespace forge {

namespace {

void putU32(std::string& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// Cuts or zero-pads to exactly `width` bytes, since the reader finds the later fields by fixed
// offsets. A name that fills the field has no terminator.
void putFixed(std::string& out, const std::string& text, size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    out += field;
}

u32 getU32(std::string_view bytes, size_t at)
{
    u32 value = 0;
    // Going through u8 first keeps bytes from 0x80 up from sign-extending over the higher ones
    // where char is signed.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<u32>(static_cast<u8>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::string writeMacroFile(const MacroFile& macro)
{
    std::string out;
    putFixed(out, macro.version, 4);
    putFixed(out, macro.levelName, 32);
    putU32(out, macro.difficulty);
    putU32(out, macro.mode);
    putU32(out, static_cast<u32>(macro.startTags.size()));
    for (u32 tag : macro.startTags)
        putU32(out, tag);
    putU32(out, static_cast<u32>(macro.entries.size()));
    for (u16 word : macro.entries) {
        out += static_cast<char>(word);
        out += static_cast<char>(word >> 8);
    }
    return out;
}

std::string readMacroFile(std::string_view bytes, MacroFile& macro)
{
    if (bytes.size() < 48)
        return "shorter than its 48-byte header";
    macro.version = std::string(bytes.substr(0, 4));
    std::string_view name = bytes.substr(4, 32);
    macro.levelName = std::string(name.substr(0, name.find('\0')));
    macro.difficulty = getU32(bytes, 36);
    macro.mode = getU32(bytes, 40);
    u64 players = getU32(bytes, 44);
    // Computed in u64: in 32 bits a count of 0xFFFFFFFF would wrap to offset 44 and pass the
    // check.
    u64 lengthAt = 48 + 4 * players;
    if (lengthAt + 4 > bytes.size())
        return "ends inside the start tags of " + std::to_string(players) + " players";
    macro.startTags.clear();
    for (u64 p = 0; p < players; ++p)
        macro.startTags.push_back(getU32(bytes, 48 + 4 * p));
    u64 length = getU32(bytes, lengthAt);
    // With 2 players and 3 entries, lengthAt is 56 and end is 56 + 4 + 6 = 66.
    u64 end = lengthAt + 4 + 2 * length;
    if (end > bytes.size())
        return "ends inside its " + std::to_string(length) + " entries";
    if (end < bytes.size())
        return std::to_string(bytes.size() - end) + " bytes follow the entries";
    // An error return leaves macro partly overwritten, so its contents count only when the result
    // is "".
    macro.entries.clear();
    for (u64 i = 0; i < length; ++i) {
        size_t at = lengthAt + 4 + 2 * i;
        macro.entries.push_back(static_cast<u16>(static_cast<u8>(bytes[at]) | static_cast<u8>(bytes[at + 1]) << 8));
    }
    return "";
}

}  // namespace forge
