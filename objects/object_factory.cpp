/*
 * Ties each AI name to its per-tick function and to the class built for it, all from one table.
 * RegisterAIFunctions copies names and functions into AINameTable in table order, and
 * ConstructGameObject uses the same order to pick a builder, so both sides agree on what a code
 * means. Classes that work through DoState share two small functions that forward to the object in
 * the slot.
 */
#include "objects/object_factory.h"

#include "gameplay/object_table.h"
#include "objects/balloons.h"
#include "objects/beam.h"
#include "objects/blorvin.h"
#include "objects/bouncer.h"
#include "objects/box.h"
#include "objects/breakable_platform.h"
#include "objects/debris.h"
#include "objects/decoration.h"
#include "objects/destructible_scenery.h"
#include "objects/director.h"
#include "objects/drovel.h"
#include "objects/enemy.h"
#include "objects/enemy_attack.h"
#include "objects/falling_hazard.h"
#include "objects/floating_pickup.h"
#include "objects/gorm.h"
#include "objects/grab.h"
#include "objects/grinder.h"
#include "objects/hobrik.h"
#include "objects/monkey.h"
#include "objects/nurse.h"
#include "objects/piston.h"
#include "objects/platforms.h"
#include "objects/rat.h"
#include "objects/remote_player.h"
#include "objects/sea_gull.h"
#include "objects/sfx_anim_tile.h"
#include "objects/shard.h"
#include "objects/ship_slide.h"
#include "objects/space_gorm.h"
#include "objects/switches.h"
#include "objects/television.h"

#include <cstring>
#include <iterator>
#include <new>

namespace {

// A clean slot, so that everything a constructor leaves alone reads as 0.
template <class Class>
GameObject* build(void* storage)
{
    static_assert(kFitsObjectSlot<Class>, "an object class must fit its slot");
    // The whole slot is cleared, not just sizeof(Class), so nothing of an earlier object remains
    // behind a smaller one. No destructor runs here; an object still alive in the slot must be
    // destroyed beforehand.
    std::memset(storage, 0, kObjectSlotSize);
    return new (storage) Class;
}

// One row of the table. The build pointer gives every class the same signature, so the factory can
// call it without knowing the type.
struct ObjectClass {
    const char* aiName;
    AIFunction ai;
    GameObject* (*build)(void* storage);
};

// The position of a row is its identity: AIMonkey is row 31 counted from 0 and so has code 32. A
// row inserted in the middle shifts the code of all rows after it. Names are matched as text, so
// their spelling has to stay as it is, even where it differs from the class, as with
// AISpaceCraneBoss and CSpaceGorm.
constexpr ObjectClass kClasses[] = {
    {"AIFloating", AIFloating, build<CFloating>},
    {"AINormal", AINormal, build<CNormal>},
    {"AIPendulum", AIPendulum, build<CPendulum>},
    {"AIRotating", AIRotating, build<CRotating>},
    {"AIPiston", AIPiston, build<CPiston>},
    {"AIGrab", AIGrab, build<CGrab>},
    {"AIBalloon", AIBalloon, build<CBalloon>},
    {"AIBalloonFactory", AIBalloonFactory, build<CBalloonFactory>},
    {"AIBounce", AIBounce, build<CBounce>},
    {"AIRat", AIRat, build<CRat>},
    {"AIDestructableScenery", AIDestructableScenery, build<CDestructableScenery>},
    {"AIDebris", AIDebris, build<CDebris>},
    {"AIDestruct", AIDestruct, build<CDestruct>},
    {"AISeaGull", AISeaGull, build<cSeaGull>},
    {"AIBeam", AIBeam, build<CBeam>},
    {"AISwitch", AISwitch, build<CSwitch>},
    {"AITwoState", AITwoState, build<CTwoState>},
    {"AIDoor", AIDoor, build<CDoor>},
    {"AIShipSlide", AIShipSlide, build<CShipSlide>},
    {"AICheckPoint", AICheckPoint, build<CCheckPoint>},
    {"AIShard", AIShard, build<CShard>},
    {"AIMultiSwitch", AIMultiSwitch, build<CMultiSwitch>},
    {"AIRemotePlayer", AIRemotePlayer, build<CRemotePlayer>},
    {"AIBox", AIBox, build<CBox>},
    {"AIPlatform", AIPlatform, build<CPlatform>},
    {"AIGorm", AIVirtualDoState, build<CGorm>},
    {"AIEnemyAttack", AIEnemyAttack, build<CEnemyAttack>},
    {"AIProjectile", AIProjectile, build<CProjectile>},
    {"AIFalling", AIFalling, build<CFalling>},
    {"AIDirector", AIVirtualThink, build<CDirector>},
    {"AIBlorvin", AIVirtualDoState, build<CBlorvin>},
    {"AIMonkey", AIVirtualThink, build<CMonkey>},
    {"AIHobrik", AIVirtualDoState, build<CHobrik>},
    {"AIDrovelMad", AIVirtualDoState, build<CMadDrovel>},
    {"AIDrovelParka", AIVirtualDoState, build<CParkaDrovel>},
    {"AISpaceCraneBoss", AIVirtualDoState, build<CSpaceGorm>},
    {"AITV", AITV, build<CTV>},
    {"AISFXAnimTile", AISFXAnimTile, build<CSFXAnimTile>},
    {"AINurse", AIVirtualThink, build<CNurse>},
    {"AIGrinder", AIGrinder, build<CGrinder>},
    {"AIAnvil", AIAnvil, build<CAnvil>},
};
// Stops the build when a row is added or removed without changing the count; two swapped rows pass
// unnoticed.
static_assert(std::size(kClasses) == kObjectClassCount);

}  // namespace

// The index is used unchecked, so the slot must hold a built object; RunDoState is the variant
// that tests the index first.
void AIVirtualDoState(i32 index)
{
    ObjectAt(index)->DoState(index);
}

void AIVirtualThink(i32 index)
{
    ObjectAt(index)->DoState(index);
}

void RegisterAIFunctions()
{
    // Codes are positions in the table, so it is filled from empty.
    AINameTable = {};
    for (const ObjectClass& entry : kClasses)
        AINameTable.Add(entry.aiName, entry.ai);
}

GameObject* ConstructGameObject(i32 classIndex, void* storage)
{
    // The index is the AI code less one, so code 0 arrives as -1 and gives null, as does 41 or
    // more.
    if (classIndex < 0 || classIndex >= kObjectClassCount)
        return nullptr;
    return kClasses[classIndex].build(storage);
}
