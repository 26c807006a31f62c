// The movement constants that "Brondt.ini" may change.
#pragma once

void LoadMovementTuning();
