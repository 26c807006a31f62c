// Start-up of the object classes: sets the hooks through which the game
// builds objects, runs the train tracks and asks for the object services,
// and registers the AI names.
#pragma once

void ConnectObjects();
