// The key table, the keyboard hook with the platform's own keys, and the
// rings of key events and typed characters.
#include "platform/input.h"

#include "host/sdl_window.h"
#include "host/win_defs.h"
#include "platform/video.h"
#include "platform/window.h"

#include <cstring>

u8 winKeyDown[512];
u8 winCapsLock = 0, winNumLock = 0, winScrollLock = 0;
u8 winInputBlocked = 0;

namespace {

// The writer stores at (write mod size) and counts up; the reader takes
// entries while it is behind. A writer more than a ring ahead overwrites
// unread entries.
template <typename T, u32 Size>
struct Ring {
    T entries[Size] = {};
    u32 written = 0;
    u32 read = 0;
    void put(T value) { entries[written++ % Size] = value; }
    T take()
    {
        if (read == written)
            return 0;
        return entries[read++ % Size];
    }
    void clear() { written = read = 0; }
};

Ring<u16, 256> keyEvents;
Ring<u8, 256> typedChars;

void readLockStates()
{
    host::LockStates locks = host::lockStates();
    winCapsLock = locks.caps;
    winNumLock = locks.num;
    winScrollLock = locks.scroll;
}

bool altDown()
{
    return winKeyDown[VK_MENU] || winKeyDown[VK_MENU | kExtendedKey];
}

}  // namespace

void winClearKeyTable()
{
    std::memset(winKeyDown, 0, sizeof winKeyDown);
}

void winReadKeyboardState()
{
    winClearKeyTable();
    host::heldKeys(winKeyDown);
    readLockStates();
}

void winInstallKeyboardHook()
{
    winReadKeyboardState();
    keyEvents.clear();
    typedChars.clear();
}

void winRemoveKeyboardHook() {}

intptr_t winKeyboardHook(int code, u32 virtualKey, u32 flags)
{
    if (code < 0)
        return 0;
    bool down = (flags & KF_UP) == 0;
    u32 key = virtualKey + ((flags & KF_EXTENDED) ? kExtendedKey : 0);
    if (winInputBlocked)
        down = false;
    if (down) {
        winMoveIdleDeadlines();
        if (virtualKey == VK_F4 && altDown())
            winQuitFlag = 2;
    }
    if (virtualKey >= 256 || winMenuLoopActive)
        return 0;
    if (virtualKey == VK_PAUSE) {
        // Each press toggles the entry; no event is queued.
        if (down && !(flags & KF_REPEAT))
            winKeyDown[key] ^= 1;
        return 0;
    }
    if (virtualKey == VK_RETURN && down && altDown() && !vidSettings.noAltEnter) {
        winTogglePending ^= 1;
        return 0;
    }
    if (key == VK_CAPITAL || key == VK_SCROLL || key == (VK_NUMLOCK | kExtendedKey))
        readLockStates();
    winKeyDown[key] = down ? 1 : 0;
    keyEvents.put(static_cast<u16>(down ? key : key | 0x8000));
    return 0;
}

void winReleaseHeldKeys()
{
    for (u32 key = 0; key < 512; ++key) {
        if (winKeyDown[key]) {
            winKeyDown[key] = 0;
            keyEvents.put(static_cast<u16>(key | 0x8000));
        }
    }
}

u16 winGetKeyEvent()
{
    return keyEvents.take();
}

void winPostTypedChar(u8 character)
{
    typedChars.put(character);
}

u8 winGetTypedChar()
{
    return typedChars.take();
}
