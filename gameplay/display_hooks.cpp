#include "gameplay/display_hooks.h"

#include "engine/display.h"
#include "gameplay/command_line.h"
#include "gameplay/display_registry.h"
#include "gameplay/display_switches.h"
#include "gameplay/error_report.h"
#include "gameplay/game_state.h"
#include "gameplay/render_viewport.h"

void InstallDisplayHooks()
{
    displayHooks.tripleBuffering = [] { return TripleBuffering != 0; };
    displayHooks.hardwareAcceleration = [] { return HardwareAcceleration != 0; };
    displayHooks.lowDetail = [] { return LowDetail != 0; };
    displayHooks.dedicatedServer = [] { return IsNetServer != 0; };
    displayHooks.setLocalViewOrigin = SetLocalViewOrigin;
    displayHooks.initGame = [] { QuitReason = QUIT_PLAYING; };
    displayHooks.fatalError = [](const char* message) { FatalError("%s", message); };
}
