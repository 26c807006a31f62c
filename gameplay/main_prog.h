// The game's main routine, called once by the platform after start-up: it
// starts the game's services, alternates between the front end and the level
// session until the player quits, and shuts the game down.
#pragma once

// -1 at once when another copy of the program is running; otherwise it does
// not return (it ends in the platform's winShutdown).
int MainProg();
