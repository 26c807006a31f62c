// Connects the engine's display to the game's switches and error reports.
#pragma once

void InstallDisplayHooks();
