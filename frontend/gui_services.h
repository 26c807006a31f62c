// What the front end gives the rest of the game: the GUI manager's services
// to the game, its screens' share of the session's notifications, and the
// desktop that the display redraws.
#pragma once

#include "engine/display.h"
#include "gameplay/frontend_services.h"
#include "multiplayer/session_notify.h"

FrontEndServices GuiManagerServices();
SessionNotifications GuiSessionNotifications();
DesktopHooks GuiDesktopHooks();
