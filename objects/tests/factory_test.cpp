/*
 * Follows the path from a base object to a live game object: the AI code selects the class and its
 * AI function, a free slot in the object table receives the instance, and an event map cell may be
 * bound to it. Slots taken by one creation decide where the next one lands, so the order of calls
 * within a test matters. Refusals show in the return value and in the message log, whose wording
 * is compared.
 */
#include "objects/tests/object_fixture.h"

#include "gameplay/game_object.h"
#include "objects/box.h"
#include "objects/breakable_platform.h"
#include "objects/debris.h"
#include "objects/destructible_scenery.h"
#include "objects/enemy.h"
#include "objects/enemy_attack.h"
#include "objects/floating_pickup.h"
#include "objects/grinder.h"
#include "objects/monkey.h"
#include "objects/object_factory.h"
#include "objects/rat.h"
#include "objects/sea_gull.h"
#include "objects/ship_slide.h"
#include "objects/switches.h"

#include <typeinfo>

namespace object_testing {
namespace {

// Class name by AI code, from 1.
const char* const kClassNames[kObjectClassCount] = {
    "CFloating", "CNormal", "CPendulum", "CRotating", "CPiston", "CGrab", "CBalloon", "CBalloonFactory",
    "CBounce", "CRat", "CDestructableScenery", "CDebris", "CDestruct", "cSeaGull", "CBeam", "CSwitch",
    "CTwoState", "CDoor", "CShipSlide", "CCheckPoint", "GameObject", "CMultiSwitch", "CRemotePlayer", "CBox",
    "CPlatform", "CGorm", "CEnemyAttack", "CProjectile", "CFalling", "CDirector", "CBlorvin", "CMonkey",
    "CHobrik", "CMadDrovel", "CParkaDrovel", "CSpaceGorm", "CTV", "CSFXAnimTile", "CNurse", "GameObject", "CAnvil",
};

// Codes are positions in the name table counted from 1, so inserting a name in the middle would
// renumber the classes after it.
TEST_F(ObjectTest, TheAINamesStandInCodeOrder)
{
    ASSERT_EQ(AINameTable.count, kObjectClassCount);
    EXPECT_EQ(AINameTable.IndexOf("AIFloating"), 1);
    EXPECT_EQ(AINameTable.IndexOf("AISwitch"), AI_CODE_SWITCH);
    EXPECT_EQ(AINameTable.IndexOf("AIBox"), AI_CODE_BOX);
    EXPECT_EQ(AINameTable.IndexOf("AIGorm"), 26);
    EXPECT_EQ(AINameTable.IndexOf("AISpaceCraneBoss"), 36);
    EXPECT_EQ(AINameTable.IndexOf("AIAnvil"), AI_CODE_ANVIL);
    EXPECT_EQ(AIFunctionOf(AI_CODE_FLOATING), &AIFloating);
    EXPECT_EQ(AIFunctionOf(AI_CODE_SWITCH), &AISwitch);
    EXPECT_EQ(AIFunctionOf(AI_CODE_BOX), &AIBox);
    EXPECT_EQ(AIFunctionOf(AI_CODE_ANVIL), &AIAnvil);
    // The function need not carry the registered name: code 26 is AIGorm in the table but runs
    // AIVirtualDoState.
    EXPECT_EQ(AIFunctionOf(26), &AIVirtualDoState);
    EXPECT_EQ(AIFunctionOf(30), &AIVirtualThink);

    // Registering again keeps the codes.
    RegisterAIFunctions();
    EXPECT_EQ(AINameTable.count, kObjectClassCount);
    EXPECT_EQ(AINameTable.IndexOf("AIAnvil"), AI_CODE_ANVIL);
}

TEST_F(ObjectTest, EachAICodeBuildsItsClassInTheLowestFreeSlot)
{
    BaseObject base{};
    NameListEntry name{};
    std::strcpy(name.name, "Any");
    base.name = &name;
    // Slot 1 stays occupied, so the lowest free slot the loop must find is 2 on every pass.
    const i32 below = CreateObjectFromBase(0, 0, thing(), 0);
    ASSERT_EQ(below, 1);
    for (i32 code = 1; code <= kObjectClassCount; ++code) {
        base.aiCode = static_cast<u32>(code);
        const i32 slot = CreateObjectFromBase(5 * 65536, 6 * 65536, &base, 0);
        ASSERT_EQ(slot, 2) << "code " << code;
        GameObject& object = *ObjectAt(slot);
        EXPECT_STREQ(object.GetClassName(), kClassNames[code - 1]) << "code " << code;
        EXPECT_EQ(object.m_aiFunction, AIFunctionOf(code));
        // The slot was cleared: nothing of the object before shows through.
        EXPECT_EQ(object.m_timer, 0);
        EXPECT_EQ(object.m_frameChannel, -1);
        EXPECT_EQ(object.m_randomChannel, -1);
        // By kClassNames these are CRat, cSeaGull, CShipSlide and codes 26 to 36 without
        // CProjectile (28) and CFalling (29).
        const bool enemy = code == 10 || code == 14 || code == 19 || (code >= 26 && code <= 36 && code != 28 && code != 29);
        EXPECT_EQ(dynamic_cast<CEnemy*>(&object) != nullptr, enemy) << "code " << code;
        // Dirties the slot, so that the next pass would read 1234 in m_timer if creation did not
        // clear it.
        object.m_timer = 1234;
        DeleteGameObject(slot);
    }
    // Deleting leaves the last object's class in the slot: code 41 was built there and typeid
    // still reports CAnvil.
    EXPECT_EQ(typeid(*ObjectAt(2)), typeid(CAnvil));
}

TEST_F(ObjectTest, AnAICodeOutsideTheTableBuildsNothing)
{
    // This call counts from 0 while aiCode counts from 1, so 41 is one past the end here although
    // aiCode 41 builds a CAnvil.
    EXPECT_EQ(ConstructGameObject(-1, ObjectAt(1)), nullptr);
    EXPECT_EQ(ConstructGameObject(kObjectClassCount, ObjectAt(1)), nullptr);
    BaseObject base{};
    NameListEntry name{};
    std::strcpy(name.name, "Odd");
    base.name = &name;
    for (u32 code : {0u, 42u, 0xffffffffu}) {
        base.aiCode = code;
        EXPECT_EQ(CreateObjectFromBase(0, 0, &base, 0), 0) << code;
    }
    EXPECT_EQ(messages.back(), "Failed to create game object Odd: unknown AI code");
    EXPECT_EQ(ObjectAt(1)->m_aiFunction, nullptr);
}

TEST_F(ObjectTest, AFullTableRefusesAndAFreedSlotIsTakenFirst)
{
    for (i32 slot = 1; slot < ObjectCapacity; ++slot)
        ASSERT_EQ(CreateObjectFromBase(0, 0, thing(), 0), slot);
    messages.clear();
    EXPECT_EQ(GameObjectFactory::Create("Things\\Thing", 0, 0, 0, false), nullptr);
    // One failure logs two lines: the inner creation names the base object alone, then Create adds
    // the name with its library.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Failed to create game object Thing: no empty slot");
    EXPECT_EQ(messages[1], "Failed to create game object Things\\Thing: array full");
    i32 slot = 0;
    EXPECT_EQ(GameObjectFactory::Alloc(0, &slot), nullptr);
    EXPECT_EQ(slot, -2);

    DeleteGameObject(300);
    EXPECT_EQ(FreeSlotHint, 300);
    GameObject* made = GameObjectFactory::Create("Things\\Thing", 7, 40 * 65536, 50 * 65536, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_index, 300);
    EXPECT_EQ(made->m_createFlags, kCreatedFromEventMap);
    EXPECT_EQ(made->m_spawnX, 40 * 65536);
}

TEST_F(ObjectTest, CreationBoundToACellNeedsAnEmptyCell)
{
    messages.clear();
    EXPECT_EQ(GameObjectFactory::Create("Things\\Nothing", 0, 0, 0, true), nullptr);
    // An x of -40 pixels over 32 is -1.25, cut toward zero to tile -1 as the message below shows;
    // rounding down would give -2.
    EXPECT_EQ(GameObjectFactory::Create("Things\\Thing", 0, -40 * 65536, 0, true), nullptr);
    // 70 / 32 is column 2 and 40 / 32 is row 1, and the map is indexed row first. Creation writes
    // the base object into the cell, which makes it occupied.
    GameObject* made = GameObjectFactory::Create("Things\\Thing", 0, 70 * 65536, 40 * 65536, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(EventMap[1][2].base, thing());
    EXPECT_EQ(made->GetEventCell(), &EventMap[1][2]);
    // Pixel (65, 33) is another position but falls in the same tile (2, 1), now taken.
    EXPECT_EQ(GameObjectFactory::Create("Things\\Thing", 0, 65 * 65536, 33 * 65536, true), nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Failed to create game object Things\\Nothing: base object not found",
                            "Failed to create game object Things\\Thing: empty event at tile (-1, 0)",
                            "Failed to create game object Things\\Thing: base object not empty at tile (2, 1)",
                        }));
}

}  // namespace
}  // namespace object_testing
