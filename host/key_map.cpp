/*
 * Translates SDL scancodes, and key names through them, into virtual-key codes with an optional
 * extended bit. Runs of consecutive scancodes are handled by arithmetic, the keypad by its
 * position in a small table or by offset, and the rest by a linear search of kKeys. A name is
 * first turned into a scancode and then takes the same path, except for a hexadecimal code, which
 * is used as it stands.
 */
#include "host/key_map.h"

#include "host/win_defs.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

constexpr std::uint32_t X = kExtendedKey;

struct KeyEntry {
    SDL_Scancode scancode;
    std::uint32_t key;
};

// Keys whose code does not follow from a range (letters, digits and
// function keys are handled in keyFromScancode).
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT | X},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT | X},
    {SDL_SCANCODE_HOME, VK_HOME | X},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR | X},
    {SDL_SCANCODE_DELETE, VK_DELETE | X},
    {SDL_SCANCODE_END, VK_END | X},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT | X},
    {SDL_SCANCODE_RIGHT, VK_RIGHT | X},
    {SDL_SCANCODE_LEFT, VK_LEFT | X},
    {SDL_SCANCODE_DOWN, VK_DOWN | X},
    {SDL_SCANCODE_UP, VK_UP | X},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK | X},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE | X},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN | X},
    {SDL_SCANCODE_APPLICATION, VK_APPS | X},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN | X},
    {SDL_SCANCODE_RCTRL, VK_CONTROL | X},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RALT, VK_MENU | X},
    {SDL_SCANCODE_RGUI, VK_RWIN | X},
};

// Keypad keys 1..9, 0 and the decimal point: the code with Num Lock off.
constexpr std::uint32_t kKeypadCursor[11] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT,
                                             VK_HOME, VK_UP, VK_PRIOR, VK_INSERT, VK_DELETE};

}  // namespace

std::uint32_t keyFromScancode(int scancode, bool numLock)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_A);
    // SDL orders the digit row 1 to 9 and then 0, unlike the character codes, so 0 needs its own
    // case.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_F1);
    // SDL numbers these keys without a gap as 1 to 9, 0 and the point, giving index 0 to 10, the
    // order of kKeypadCursor.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        int index = scancode - SDL_SCANCODE_KP_1;
        if (!numLock)
            return kKeypadCursor[index];
        if (index == 10)
            return VK_DECIMAL;
        // Keypad 5 has index 4 and gives VK_NUMPAD0 + 5; keypad 0 has index 9 and gives VK_NUMPAD0
        // itself.
        return VK_NUMPAD0 + static_cast<std::uint32_t>(index == 9 ? 0 : index + 1);
    }
    for (const KeyEntry& entry : kKeys)
        if (entry.scancode == scancode)
            return entry.key;
    return 0;
}

std::uint32_t keyFromName(const char* name)
{
    if (!name || !*name)
        return 0;
    if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        unsigned long code = std::strtoul(name + 2, &end, 16);
        // The whole rest must be hexadecimal and fit in eight bits plus the extended bit: "0x125"
        // gives 0x125, while "0x", "0x200" and "0x12z" give 0.
        return (*end == '\0' && code > 0 && code < 0x200) ? static_cast<std::uint32_t>(code) : 0;
    }
    // Scancode names stand for a position on the keyboard. Only when none matches is the name
    // looked up as a key, which depends on the current layout.
    SDL_Scancode scancode = SDL_GetScancodeFromName(name);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        scancode = SDL_GetScancodeFromKey(SDL_GetKeyFromName(name));
    // Num Lock counts as on, so a keypad digit named in a script gives its VK_NUMPAD code and not
    // a cursor key.
    return keyFromScancode(scancode, true);
}

}  // namespace host
