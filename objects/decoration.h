// A plain level decoration, perhaps blinking, perhaps a fire that burns.
#pragma once

#include "objects/running_object.h"

// A decoration that animates, perhaps only for onTime of every
// onTime + offTime ticks; one whose base name holds "FIRE" burns the player.
class CNormal : public RunningObject {
public:
    const char* GetClassName() const override { return "CNormal"; }

    void Init() override;
    void Run(i32 index) override { Update(index); }
    void Update(i32 index);

    i32 m_onTime = -1;   // ticks
    i32 m_offTime = -1;  // ticks
};

void AINormal(i32 index);
