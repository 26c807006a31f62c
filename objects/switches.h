// Switches and the two-state objects they drive. Switch states live in the
// current player's data store: section = the tag, key "switch", 0 off or 2
// on. The invisible switch works the objects of up to three target tags,
// when the player presses up near it or by itself on a timer; the
// two-state objects (levers, doors, checkpoints) and the logic gate have
// only their identity until their behaviour arrives.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

constexpr i32 kSwitchTargets = 3;
constexpr size_t kSwitchTagSize = 64;

class CSwitch : public GameObject {
public:
    const char* GetClassName() const override { return "CSwitch"; }
    // The set-up runs again from the properties, then the head is read.
    bool Load(const std::string& recordName, File* file) override;

    // Reads the targets and the timer from the properties; state 1.
    void Init();
    // Sets state 16 on the live object of each target tag, and flips the
    // stored state of each tag without one; then state 1.
    void Trigger();
    // The ticks until the switch flips by itself: from the two intervals,
    // -1 when neither is given.
    void ChooseInterval();

    i32 m_targets[kSwitchTargets] = {-1, -1, -1};
    char m_targetTags[kSwitchTargets][kSwitchTagSize] = {};
    i32 m_minInterval = 0;
    i32 m_maxInterval = 0;
    i32 m_nextInterval = -1;  // ticks; -1 never flips by itself
};

MW_OBJECT_CLASS(CTwoState, GameObject);
MW_OBJECT_CLASS(CDoor, CTwoState);
MW_OBJECT_CLASS(CCheckPoint, CTwoState);
MW_OBJECT_CLASS(CMultiSwitch, CTwoState);

void AISwitch(i32 index);
void AITwoState(i32 index);
void AIDoor(i32 index);
void AICheckPoint(i32 index);
void AIMultiSwitch(i32 index);
