// The life of the plainest object classes: they set themselves up from their
// properties (states 0 and 2), run each tick (state 16) and, once they have
// left the active area (4), are removed, so that their event cell makes them
// again. A class gives its set-up and its tick, and answers any other state
// it has.
#pragma once

#include "gameplay/game_object.h"

#include <string>

class RunningObject : public GameObject {
public:
    void DoState(i32 index) override;
    // The stored form of a class without fields of its own: the object is
    // set up again from its properties, then takes the stored head.
    bool Load(const std::string& recordName, File* file) override;

    virtual void Init() = 0;
    // One tick in the running state.
    virtual void Run(i32 index) = 0;

protected:
    // Any other state; nothing unless the class answers it.
    virtual void OtherState(i32 index) {}
};
