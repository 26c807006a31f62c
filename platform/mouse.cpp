// The ring of mouse events in game pixels, with moves coalesced.
#include "platform/input.h"

#include "host/sdl_window.h"
#include "host/win_defs.h"
#include "platform/video.h"
#include "platform/window.h"

#include <algorithm>

namespace {

// Turns host mouse reports into a ring of events that a reader drains one at a time. Posting
// compares position and buttons with the previous report and stores an event; reading returns the
// oldest unread entry and, when none is left, may post one itself for a pointer that has left the
// frame. The two counters are taken modulo 64 to find a slot, and equal counters mean nothing is
// unread. There is no lock here, so callers must not post and read at the same time.
constexpr u32 kRingSize = 64;
constexpr u16 kOutside = 0xFFFF;

MouseEvent ring[kRingSize];
u32 written = 0;
u32 readCount = 0;
u8 currentButtons = 0;
u8 lastButtons = 0;
i32 lastX = -1, lastY = -1;

// Reverses the unpacking in winPostMouseEvent: button value 4 goes back to key-state bit 0x10.
u32 keyStateOf(u8 buttons)
{
    return (buttons & 3u) | ((buttons & 4u) << 2);
}

}  // namespace

void winClearMouseEvents()
{
    written = readCount = 0;
    currentButtons = lastButtons = 0;
    lastX = lastY = -1;
    std::fill(std::begin(ring), std::end(ring), MouseEvent{});
}

void winPostMouseEvent(u32 keyState, u32 position)
{
    u8 buttons = static_cast<u8>((keyState & 3u) | ((keyState >> 2) & 4u));
    u32 x = position & 0xFFFF;
    u32 y = position >> 16;
    if (winInputBlocked)
        return;
    // Positions arrive in game pixels (the host inverts the present's
    // scaling); a drag outside the frame is held at its edge.
    if (x != kOutside) {
        if (vidGameWidth)
            x = std::min(x, vidGameWidth - 1);
        if (vidGameHeight)
            y = std::min(y, vidGameHeight - 1);
    }
    currentButtons = buttons;
    bool moved = static_cast<i32>(x) != lastX || static_cast<i32>(y) != lastY;
    lastX = static_cast<i32>(x);
    lastY = static_cast<i32>(y);

    u8 changed = buttons ^ lastButtons;
    u8 event = 0;
    for (u8 i = 0; i < 3; ++i) {
        if (changed & (1u << i)) {
            // Bit 1 going down gives 2 * 1 + 2 = 4 and going up gives 5; code 1 is left for a
            // plain move.
            event = static_cast<u8>((buttons & (1u << i)) ? 2 * i + 2 : 2 * i + 3);
            break;
        }
    }
    lastButtons = buttons;
    if (!event) {
        if (!moved)
            return;
        event = 1;
    }
    MouseEvent entry{event, buttons, static_cast<u16>(x), static_cast<u16>(y)};
    // An unread move gives way to whatever follows, a press included, because the new entry
    // carries its own position.
    if (written != readCount && ring[(written - 1) % kRingSize].event == 1)
        ring[(written - 1) % kRingSize] = entry;
    else
        ring[written++ % kRingSize] = entry;
}

MouseEvent* winGetMouseEvent()
{
    // Both coordinates become 0xFFFF, and the test on the newest entry keeps this from being
    // posted again on the next empty read.
    if (written == readCount && vidCurrentMode.kind == VIDMODE_DIB &&
        ring[(written - 1) % kRingSize].x != kOutside && !host::pointerOverFrame(winMainWnd))
        winPostMouseEvent(keyStateOf(currentButtons), 0xFFFFFFFFu);
    if (written == readCount)
        return nullptr;
    // A reader that fell behind skips to the 62 newest events.
    if (written - readCount > 62)
        readCount = written - 62;
    MouseEvent* entry = &ring[readCount % kRingSize];
    ++readCount;
    // Taking the same multiple of 64 off both counters keeps their distance and slots: 64 and 70
    // become 0 and 6.
    u32 wraps = readCount / kRingSize * kRingSize;
    readCount -= wraps;
    written -= wraps;
    return entry;
}

void winShowSystemCursor(bool show)
{
    winCursorMode = show ? 2 : 0;
    host::setFrameCursorVisible(winMainWnd, show && vidCurrentMode.kind != VIDMODE_DDRAW);
}
