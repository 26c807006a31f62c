/*
 * Builds the table of callbacks through which the display reads the game's state; each getter
 * looks at its global when called, so a later change is seen.
 */
#include "gameplay/display_hooks.h"

#include "gameplay/command_line.h"
#include "gameplay/display_registry.h"
#include "gameplay/display_switches.h"
#include "gameplay/error_report.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "gameplay/render_viewport.h"

DisplayHooks GameDisplayHooks()
{
    // The error text is passed through "%s" so that percent signs in it stay plain text.
    return {
        .tripleBuffering = [] { return TripleBuffering != 0; },
        .hardwareAcceleration = [] { return HardwareAcceleration != 0; },
        .lowDetail = [] { return LowDetail != 0; },
        .dedicatedServer = [] { return IsNetServer != 0; },
        .setLocalViewOrigin = SetLocalViewOrigin,
        .localLightLevel = [] { return static_cast<u8>(LocalPlayer.m_lightLevel); },
        .initGame = [] { QuitReason = QUIT_PLAYING; },
        .fatalError = [](const char* message) { FatalError("%s", message); },
    };
}
