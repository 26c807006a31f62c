// Switches and the two-state objects they drive. Switch states live in the
// current player's data store: section = the tag, key "switch", 0 off or 2
// on. The invisible switch works the objects of up to three target tags,
// when the player presses up near it or by itself on a timer; a two-state
// object (lever, lamp, gate) animates between off and on in real time and
// keeps its state under its own tag; a door is a wall while it is shut; a
// checkpoint stores the game that the player comes back to after losing a
// life; the logic gate drives three consumers from three producers.
#pragma once

#include "gameplay/game_object.h"

#include <cstddef>

constexpr i32 kSwitchTargets = 3;
constexpr size_t kSwitchTagSize = 32;  // a tag of up to 31 characters

enum : i32 { SWITCH_OFF = 0, SWITCH_ON = 2 };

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

// Where a two-state object is in its switching.
enum : i32 { TWO_STATE_OFF = 0, TWO_STATE_TURNING_ON = 1, TWO_STATE_ON = 2, TWO_STATE_TURNING_OFF = 3 };

class CTwoState : public GameObject {
public:
    const char* GetClassName() const override { return "CTwoState"; }
    // The set-up runs again (the state comes from the data store), then the
    // head is read.
    bool Load(const std::string& recordName, File* file) override;

    // Takes the tag and the switching speed from the properties and the
    // state from the data store, shown at once; state 1.
    virtual void Init();
    // Starts switching: off turns on, on turns off; a switching in progress
    // goes on as it was.
    void Activate();
    // What a trigger (state 16) does: switching over.
    virtual void OnTrigger() { Activate(); }
    // One tick of the switching, by the millisecond clock; the state is
    // stored under the tag when it ends.
    void Update();
    // Shows the frame of the switching's progress.
    void Draw();

    i32 m_twoState = TWO_STATE_OFF;
    u32 m_startTime = 0;     // ms, when the current switching began
    i32 m_switchSpeed = 100; // ms per animation frame
    char m_tag[kSwitchTagSize] = {};

protected:
    // Milliseconds of a whole switching: a frame time per frame after the first.
    i32 FullTime() const;
};

class CDoor : public CTwoState {
public:
    const char* GetClassName() const override { return "CDoor"; }

    // The set-up of the door: the two-state part and its size.
    void Init() override;
    // While the door is shut, keeps the player out of it and stops him at
    // its side.
    void BlockPlayer(i32 slot);

    i32 m_width = 32;  // pixels
    i32 m_height = 0;  // pixels
};

class CCheckPoint : public CTwoState {
public:
    const char* GetClassName() const override { return "CCheckPoint"; }

    // Taken once: stores the game in the current data store as the
    // checkpoint, then turns on.
    void OnTrigger() override;
};

class CMultiSwitch : public CTwoState {
public:
    const char* GetClassName() const override { return "CMultiSwitch"; }

    // Reads its tags and expected states; evaluates ten ticks later.
    void Init() override;
    // On (2) when every producer holds its expected state, else off (0);
    // every consumer that does not hold the result is switched to it.
    void Evaluate();

    i32 m_consumers[kSwitchTargets] = {-1, -1, -1};
    i32 m_countdown = 0;  // ticks
    char m_consumerTags[kSwitchTargets][kSwitchTagSize] = {};
    char m_producerTags[kSwitchTargets][kSwitchTagSize] = {};
    i32 m_expected[kSwitchTargets] = {};
};

void AISwitch(i32 index);
void AITwoState(i32 index);
void AIDoor(i32 index);
void AICheckPoint(i32 index);
void AIMultiSwitch(i32 index);
