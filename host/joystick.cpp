/*
 * Reads joysticks through SDL on demand and can put a scripted one in front of them. A read first
 * settles whether the script answers; otherwise it starts SDL's joystick subsystem if needed,
 * refreshes the device state and reads through a handle cached by index. The script functions only
 * change the shared scripted reading, which the next read of joystick 0 copies out.
 */
#include "host/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace host {

namespace {

bool scriptJoystick = false;
bool scriptAttached = true;
JoyReading scriptReading{};
std::map<unsigned, SDL_Joystick*> openJoysticks;

bool joystickSubsystem()
{
    if (SDL_WasInit(SDL_INIT_JOYSTICK))
        return true;
    // Joysticks are brought up to date when one is read, which also finds
    // those plugged in or out since: SDL would otherwise look at every
    // device on each pump of the window's events, read or not.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

SDL_Joystick* openJoystick(unsigned index)
{
    // A cached handle whose device was unplugged is closed and dropped, so that the same index can
    // be opened afresh.
    auto found = openJoysticks.find(index);
    if (found != openJoysticks.end()) {
        if (SDL_JoystickGetAttached(found->second))
            return found->second;
        SDL_JoystickClose(found->second);
        openJoysticks.erase(found);
    }
    if (static_cast<int>(index) >= SDL_NumJoysticks())
        return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(static_cast<int>(index));
    if (joystick)
        openJoysticks[index] = joystick;
    return joystick;
}

}  // namespace

bool joystickRead(unsigned index, JoyReading& out)
{
    if (scriptJoystick) {
        if (index == 0) {
            out = scriptReading;
            return scriptAttached;
        }
        // With the script as joystick 0, index 1 becomes SDL's device 0.
        --index;
    }
    if (!joystickSubsystem())
        return false;
    // This comes before openJoystick, whose attached check and device count rely on fresh state.
    SDL_JoystickUpdate();
    SDL_Joystick* joystick = openJoystick(index);
    if (!joystick)
        return false;
    int axes = SDL_JoystickNumAxes(joystick);
    for (int i = 0; i < 4; ++i)
        out.axes[i] = i < axes ? SDL_JoystickGetAxis(joystick, i) : 0;
    out.buttons = 0;
    // One bit a button in a 32-bit mask; shifting by 32 or more would be undefined.
    int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int i = 0; i < buttons; ++i)
        if (SDL_JoystickGetButton(joystick, i))
            out.buttons |= 1u << i;
    return true;
}

void joystickUseScript(bool use)
{
    scriptJoystick = use;
}

void joystickScriptAxis(unsigned axis, std::int32_t value)
{
    if (axis < 4)
        scriptReading.axes[axis] = std::clamp(value, -32768, 32767);
}

void joystickScriptButton(unsigned button, bool down)
{
    if (button >= 32)
        return;
    if (down)
        scriptReading.buttons |= 1u << button;
    else
        scriptReading.buttons &= ~(1u << button);
}

void joystickScriptAttach(bool attached)
{
    // The reading is cleared both ways, so a button held at the unplugging is not still down after
    // plugging in.
    scriptAttached = attached;
    scriptReading = JoyReading{};
}

}  // namespace host
