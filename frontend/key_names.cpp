/*
 * Pairs binding codes with the names shown for them, in one constant table for the keyboard and
 * one for the gamepad. KeyNames and PadButtonNames hand out views of these tables, and NameOfCode
 * searches whichever it is given, so the caller's choice of table decides how a code is read.
 */
#include "frontend/key_names.h"

#include <array>

namespace {

// Letters, digits and the rest in the order the screens have always looked
// them up; the first entry of a code wins.
constexpr std::array<NamedCode, 87> kKeyNames = {{
    {0x08, "BACKSPACE"}, {0x09, "TAB"}, {0x0C, "KEY PAD 5"}, {0x0D, "ENTER"}, {0x10, "SHIFT"},
    {0x11, "LEFT CONTROL"}, {0x12, "LEFT ALT"}, {0x20, "SPACE"}, {0x21, "KEY PAD PAGE UP"},
    {0x22, "KEY PAD PAGE DOWN"}, {0x23, "KEY PAD END"}, {0x24, "KEY PAD HOME"}, {0x25, "KEY PAD LEFT"},
    {0x26, "KEY PAD UP"}, {0x27, "KEY PAD RIGHT"}, {0x28, "KEY PAD DOWN"}, {0x2D, "KEY PAD INSERT"},
    {0x2E, "KEY PAD DELETE"},
    {0x31, "1"}, {0x32, "2"}, {0x33, "3"}, {0x34, "4"}, {0x35, "5"}, {0x36, "6"}, {0x37, "7"}, {0x38, "8"},
    {0x39, "9"}, {0x30, "0"},
    {0x41, "A"}, {0x42, "B"}, {0x43, "C"}, {0x44, "D"}, {0x45, "E"}, {0x46, "F"}, {0x47, "G"}, {0x48, "H"},
    {0x49, "I"}, {0x4A, "J"}, {0x4B, "K"}, {0x4C, "L"}, {0x4D, "M"}, {0x4E, "N"}, {0x4F, "O"}, {0x50, "P"},
    {0x51, "Q"}, {0x52, "R"}, {0x53, "S"}, {0x54, "T"}, {0x55, "U"}, {0x56, "V"}, {0x57, "W"}, {0x58, "X"},
    {0x59, "Y"}, {0x5A, "Z"},
    {0x6A, "KEY PAD MULT"}, {0x6B, "KEY PAD PLUS"}, {0x6D, "KEY PAD MINUS"}, {0x91, "SCROLL LOCK"},
    {0xBA, "SEMI COLON"}, {0xBB, "PLUS"}, {0xBC, "COMMA"}, {0xBD, "MINUS"}, {0xBE, "PERIOD"},
    {0xBF, "FORWARD SLASH"}, {0xC0, "SINGLE QUOTE"}, {0xDB, "LEFT HOOK"}, {0xDC, "BACK SLASH"},
    {0xDD, "RIGHT HOOK"}, {0xDE, "SINGLE QUOTE"}, {0x10D, "KEYPAD ENTER"}, {0x111, "RIGHT CONTROL"},
    {0x112, "RIGHT ALT"}, {0x121, "PAGE UP"}, {0x122, "PAGE DOWN"}, {0x123, "END"}, {0x124, "HOME"},
    {0x125, "ARROW LEFT"}, {0x126, "ARROW UP"}, {0x127, "ARROW RIGHT"}, {0x128, "ARROW DOWN"},
    {0x12D, "INSERT"}, {0x12E, "DELETE"}, {0x15B, "LEFT WINDOWS"}, {0x15C, "RIGHT WINDOWS"},
    {0x15D, "WINDOW CONTEXT"}, {0x16F, "KEY PAD DIVIDE"}, {0x190, "NUM LOCK"},
}};

// The four directions are consecutive codes, while each button is 0x800 plus a bit of its own,
// such as 0x800 + 0x04 = 0x804 for the third. Two buttons together, such as 0x803, have no entry
// and so no name.
constexpr std::array<NamedCode, 14> kPadButtonNames = {{
    {0x400, "inputJOYSTICK"}, {0x401, "LEFT"}, {0x402, "RIGHT"}, {0x403, "UP"}, {0x404, "DOWN"},
    {0x800, "inputJOYSTICKBUTTONS"}, {0x801, "BUTTON A(1)"}, {0x802, "BUTTON B(2)"}, {0x804, "BUTTON C(3)"},
    {0x808, "BUTTON D(4)"}, {0x810, "BUTTON E(5)"}, {0x820, "BUTTON F(6)"}, {0x840, "LEFT TRIGGER(7)"},
    {0x880, "RIGHT TRIGGER(8)"},
}};

}  // namespace

// The view points into a constant table that lasts for the whole run, so a caller may keep it.
std::span<const NamedCode> KeyNames() { return kKeyNames; }
std::span<const NamedCode> PadButtonNames() { return kPadButtonNames; }

std::string_view NameOfCode(std::span<const NamedCode> table, u32 code)
{
    // A plain search from the front, so the tables need not be sorted by code.
    for (const NamedCode& entry : table)
        if (entry.code == code)
            return entry.name;
    // Code 0 ends here too, as neither table lists it.
    return {};
}
