// The nurse: when the player comes near the middle of her room she comes
// out of one door, walks across dropping hearts, and leaves by the other;
// the player stands and watches meanwhile. A flying nurse needs no doors.
#pragma once

#include "gameplay/game_object.h"

class CTwoState;

constexpr i32 kNurseHearts = 5;

class CNurse : public GameObject {
public:
    const char* GetClassName() const override { return "CNurse"; }
    // Init first, then the nine stored words and the head; a short record is
    // refused with nothing changed.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;
    void DoState(i32 index) override;

    void Init();
    void WaitForPlayer();
    void Enter(i32 index);
    void Walk(i32 index);
    void Leave();
    void Move();

    i32 m_flying = 0;
    i32 m_heartsLeft = kNurseHearts;
    i32 m_heartLife = 4;  // seconds in the property, ticks after Init
    i32 m_doorA = -1;     // slots of the doors, -1 until found
    i32 m_doorB = -1;
    i32 m_startCol = -1;
    i32 m_startRow = -1;
    i32 m_endCol = -1;
    i32 m_endRow = -1;
    i32 m_walkSpeed = 4;
    i32 m_dropX[kNurseHearts] = {};  // 16.16
    u8 m_dropped[kNurseHearts] = {};

private:
    // The door of a slot when it is a two-state object still standing in
    // the door's tile (col, row); otherwise it is looked for there again.
    CTwoState* Door(i32& slot, i32 col, i32 row);
    // Holds the player while she comes out.
    void HoldPlayer();
    void DropHeart();
};
