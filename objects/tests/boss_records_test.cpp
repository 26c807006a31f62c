/*
 * Checks that the stored record of each boss, of the nurse and of the television holds all that
 * the object needs to go on. An object is ticked, marked with values that its set-up would not
 * produce, and stored; a second object loads the record, and both are then ticked side by side and
 * compared again. The cases share one playfield, one player and the same two event cells, so each
 * case removes its objects and clears the cells before the next.
 */
#include "objects/tests/boss_fixture.h"

#include "objects/blorvin.h"
#include "objects/director.h"
#include "objects/drovel.h"
#include "objects/hobrik.h"
#include "objects/nurse.h"
#include "objects/space_gorm.h"
#include "objects/television.h"

#include <functional>

namespace object_testing {
namespace {

class BossRecordTest : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        std::vector<std::string> rows(8, std::string(40, '.'));
        // Rows 6 and 7 are solid, so the floor's top is at 6 * 32 = 192 px: the height at which
        // the player is put, and the bottom of row 5, where the objects are placed.
        rows[6] = rows[7] = std::string(40, '#');
        drawPlayfield(rows);
        stand(100, 192);
    }
};

TEST_F(BossRecordTest, StoredBossesNursesAndTelevisionsRebuildByteForByteAndGoOnAlike)
{
    const struct Case {
        const char* name;
        // Size of the class's own fields, without the head that every record has; 0 means that the
        // record is the head alone.
        u32 fieldBytes;
        std::function<void(GameObject&)> mark;  // values that Init would not give back
    } cases[] = {
        {"Blorvin", 16,
         [](GameObject& o) {
             auto& b = dynamic_cast<CBlorvin&>(o);
             b.m_damage = 7, b.m_target = 0, b.m_hitCount = 3, b.m_waitTimer = 44;
         }},
        {"MadDrovel", 16,
         [](GameObject& o) {
             auto& b = dynamic_cast<CMadDrovel&>(o);
             b.m_damage = 5, b.m_chaseTimer = 61, b.m_fleeAnchor = 300 * kOne;
         }},
        {"ParkaDrovel", 8, [](GameObject& o) { dynamic_cast<CParkaDrovel&>(o).m_damage = 9; }},
        {"Crane", 8, [](GameObject& o) { dynamic_cast<CSpaceGorm&>(o).m_target = 0; }},
        {"Director", 16,
         [](GameObject& o) {
             auto& b = dynamic_cast<CDirector&>(o);
             b.m_range = 1234, b.m_groundY = 150 * kOne, b.m_target = 0;
         }},
        {"Hobrik", 32,
         [](GameObject& o) {
             auto& b = dynamic_cast<CHobrik&>(o);
             b.m_shotSpeed = 6, b.m_chargeTargetX = 1165 * kOne, b.m_stunTicks = 33, b.m_cooldown = 12,
             b.m_hitCount = 2, b.m_range = 999;
         }},
        {"Nurse", 36,
         [](GameObject& o) {
             auto& n = dynamic_cast<CNurse&>(o);
             n.m_heartsLeft = 2, n.m_doorA = 17, n.m_startCol = 3, n.m_endCol = 12;
         }},
        {"Telly", 0, [](GameObject& o) { o.m_timer = 5; }},
    };
    for (const Case& c : cases) {
        GameObject& original = place(c.name, 20, 5);
        tick(original, 3);
        c.mark(original);
        // Loading starts the animation at its first frame. After three ticks the original may show
        // a later one, and the two records would then differ for that reason alone.
        original.SetFrame(0);
        const std::vector<u8> bytes = record(original);
        EXPECT_EQ(bytes.size(), c.fieldBytes + kStoredHeadSize) << c.name;

        // A short record is refused and changes nothing.
        GameObject& other = place(c.name, 21, 5);
        tick(other);
        const std::vector<u8> before = record(other);
        MemFile shortFile(std::vector<u8>(bytes.begin(), bytes.end() - 1));
        EXPECT_FALSE(other.Load("Object1", &shortFile)) << c.name;
        EXPECT_EQ(record(other), before) << c.name;
        DeleteGameObject(other.m_index);

        GameObject& copy = rebuild(original);
        // Both run in lockstep in the same surroundings, so a value that steers the object but is
        // missing from the record has twenty ticks in which to show.
        for (i32 t = 0; t < 20; ++t) {
            tick(original);
            tick(copy);
        }
        EXPECT_EQ(record(copy), record(original)) << c.name;
        DeleteGameObject(original.m_index);
        DeleteGameObject(copy.m_index);
        EventMap[5][20] = EventMap[5][21] = EventCell{};
    }
}

}  // namespace
}  // namespace object_testing
