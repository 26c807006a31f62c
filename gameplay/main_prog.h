// The game's main routine, called once by the platform after start-up.
#pragma once

int MainProg();
