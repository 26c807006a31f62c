/*
 * Takes a game through a full round: objects and the global data store are changed, stored, saved
 * to a slot, changed again and brought back. StorePlayerGame comes before SaveGame so that the
 * slot holds the objects as well. On the way back LoadGame returns the data store first, and
 * RestorePlayerGame then returns the live objects.
 */
#include "objects/tests/foe_fixture.h"

#include "gamedata/save_load_manager.h"
#include "gameplay/level_snapshot.h"
#include "objects/gorm.h"
#include "objects/object_helpers.h"
#include "objects/switches.h"
#include "tests/support/scoped_env.h"

#include <cstring>

namespace object_testing {
namespace {

class StoredGameTest : public FoeTest {
protected:
    void SetUp() override
    {
        FoeTest::SetUp();
        useLevelSnapshot();
        CreateSaveLoadManager();
        std::strcpy(CurrentLevelName, "EIceA");
    }

    void TearDown() override
    {
        CurrentLevelName[0] = 0;
        DestroySaveLoadManager();
        FoeTest::TearDown();
    }

    // The live object of a class with this tag (237), or null.
    template <class T>
    T* find(const char* tag)
    {
        // Slots count from 1, and one whose m_aiFunction is null holds no running object.
        for (i32 slot = 1; slot < HighestObject; ++slot) {
            auto* object = dynamic_cast<T*>(ObjectAt(slot));
            if (object && object->m_aiFunction && object->FindPropertyText(237) == tag)
                return object;
        }
        return nullptr;
    }

    // The directories are declared first because the two variables below take their paths. Members
    // go in reverse order, so the variables are put back before the directories are removed.
    testing_support::TempDir program, user;
    testing_support::ScopedEnv home{"MIRTHWICK_HOME", program.path().string()};
    testing_support::ScopedEnv data{"XDG_DATA_HOME", user.path().string()};
};

TEST_F(StoredGameTest, ASaveSlotBringsBackTheSwitchStatesTheLeversAndTheGuardsHealth)
{
    CTwoState& lever = dynamic_cast<CTwoState&>(spawn("Lever", 3, 3, {textProperty(237, "lever")}, 16, 16));
    tick(lever);
    auto& guard = dynamic_cast<CGorm&>(spawn("Guard", 6, 3, {textProperty(237, "guard")}));
    tick(guard);
    lever.m_state = 16;
    tick(lever);
    Now += 1000;
    tick(lever);
    guard.OnStomped(&LocalPlayer);  // 30 - 20
    guard.m_state = ENEMY_LANDED;
    StoreSwitchState("far", SWITCH_ON);  // a tag of an object not in play
    GetGlobalData()->Set("Guard", "CGorm", DataValue::FromInt(17));  // remembered by another guard

    SaveLoadManager& slots = *GetSaveLoadManager();
    ASSERT_EQ(slots.StorePlayerGame(), 1);
    ASSERT_EQ(slots.SaveGame(2, "Hold"), 1);

    // Everything changes and the store is emptied; the slot puts it back.
    GetGlobalData()->Clear();
    lever.m_state = 16;
    tick(lever);
    // A value unlike the stored 10, so that the check below cannot pass without the restore.
    guard.m_health = 3;
    ASSERT_EQ(slots.LoadGame(2), 1);
    EXPECT_EQ(SwitchState("lever"), SWITCH_ON);
    EXPECT_EQ(SwitchState("far"), SWITCH_ON);
    EXPECT_EQ(GetGlobalData()->Get("Guard", "CGorm", DataValue()).AsInt(), 17);
    ASSERT_EQ(slots.RestorePlayerGame(), 1);

    // The objects are looked up again by tag, since the references from before the restore may no
    // longer name them.
    CTwoState* restoredLever = find<CTwoState>("lever");
    ASSERT_NE(restoredLever, nullptr);
    EXPECT_EQ(restoredLever->m_twoState, TWO_STATE_ON);
    tick(*restoredLever);
    EXPECT_EQ(restoredLever->m_frameIndex, 2);  // shown on at once
    CGorm* restoredGuard = find<CGorm>("guard");
    ASSERT_NE(restoredGuard, nullptr);
    EXPECT_EQ(restoredGuard->m_health, 10);
    EXPECT_EQ(restoredGuard->m_state, ENEMY_LANDED);
}

}  // namespace
}  // namespace object_testing
