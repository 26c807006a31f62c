#include "objects/tests/boss_fixture.h"

#include "engine/file_object.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/event_map.h"
#include "objects/floating_pickup.h"
#include "objects/nurse.h"
#include "objects/scenes.h"
#include "objects/switches.h"
#include "objects/television.h"

#include <string>
#include <vector>

namespace object_testing {
namespace {

// The nurse's room: a floor (y = 192) under six empty rows.
const std::vector<std::string> kRoom = {
    std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'),
    std::string(20, '.'), std::string(20, '.'), std::string(20, '#'), std::string(20, '#'),
};

// Her way from the door of tile (2, 4) to the door of tile (9, 4): seven
// tiles; the middle tile is (6, 5).
std::vector<forge::Property> nurseWay(bool flying = false)
{
    std::vector<forge::Property> way = {forge::valueProperty(130, 3), forge::valueProperty(131, 5),
                                        forge::valueProperty(132, 10), forge::valueProperty(133, 5)};
    if (flying)
        way.push_back(forge::valueProperty(126, 1));
    return way;
}

// What the television saw of the front end.
struct FrontEndLog {
    std::vector<std::string> movies;
    bool plays = true;
    i32 frames = 0;
    i32 framesUntilDone = 3;
    i32 leftMenus = 0;
};
FrontEndLog FrontEnd;

class SceneTest : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        drawPlayfield(kRoom);
        FrontEnd = {};
        frontEndServices.PlayMovie = [](const char* file, bool fromGame, bool bonus) {
            FrontEnd.movies.push_back(std::string(file) + (fromGame ? " game" : "") + (bonus ? " bonus" : ""));
            return FrontEnd.plays;
        };
        frontEndServices.RunGuiFrame = [] { ++FrontEnd.frames; };
        frontEndServices.GuiDone = [] { return FrontEnd.frames >= FrontEnd.framesUntilDone; };
        frontEndServices.LeaveMenuVideoMode = [] { ++FrontEnd.leftMenus; };
    }

    CTwoState& door(u32 column, u32 row)
    {
        auto* d = dynamic_cast<CTwoState*>(&spawn("Door", column, row, {}, 16, 16));
        EXPECT_NE(d, nullptr);
        tick(*d);
        return *d;
    }

    // One tick of the scene: the time moves on 20 ms, and every object acts.
    void sceneTick(i32 times = 1)
    {
        for (i32 i = 0; i < times; ++i) {
            Now += 20;
            UpdateObjects();
        }
    }

    // The floating pickups in the table: the nurse's hearts.
    static std::vector<CFloating*> hearts()
    {
        std::vector<CFloating*> list;
        for (i32 slot = 1; slot < HighestObject; ++slot)
            if (auto* heart = dynamic_cast<CFloating*>(ObjectAt(slot)); heart && heart->m_aiFunction)
                list.push_back(heart);
        return list;
    }
};

TEST_F(SceneTest, ANurseSevenTilesAcrossComesOutDropsFiveHeartsATileApartAndLeaves)
{
    CTwoState& a = door(2, 4);
    CTwoState& b = door(9, 4);
    auto& nurse = dynamic_cast<CNurse&>(place("Nurse", 15, 1, nurseWay()));
    EventCell& nurseCell = EventMap[1][15];
    sceneTick();
    EXPECT_EQ(nurse.m_state, 1);
    EXPECT_EQ(nurse.m_x, 96 * kOne);

    // She waits for the player near the middle of the room.
    sceneTick(20);
    EXPECT_EQ(nurse.m_state, 1);
    stand(200, 180);
    sceneTick();
    EXPECT_EQ(nurse.m_state, 2);
    EXPECT_EQ(a.m_twoState, TWO_STATE_TURNING_ON);
    EXPECT_EQ(b.m_twoState, TWO_STATE_TURNING_ON);
    sceneTick();
    EXPECT_EQ(nurse.m_state, 2);  // while the door opens
    EXPECT_EQ(LocalPlayer.m_scriptTicks, 280);  // held from the moment she begins to come out

    // Each heart is new when it is seen: its lifetime of 4 seconds is whole.
    std::vector<i32> dropX;
    for (i32 ticks = 0; nurse.m_state != 6 && ticks < 1000; ++ticks) {
        sceneTick();
        if (nurse.m_state == 5) {
            EXPECT_GE(LocalPlayer.m_scriptTicks, 140);
        }
        const std::vector<CFloating*> now = hearts();
        if (now.size() > dropX.size()) {
            ASSERT_EQ(now.size(), dropX.size() + 1);
            EXPECT_GE(now.back()->m_lifetime, 4 * 70 - 1);
            dropX.push_back(now.back()->m_spawnX / kOne);
        }
    }
    ASSERT_EQ(nurse.m_state, 6);
    EXPECT_EQ(nurse.m_y, 192 * kOne);  // she walked on the floor
    EXPECT_EQ(LocalPlayer.m_facing, 1);  // watching her go right
    EXPECT_EQ(dropX, (std::vector<i32>{128, 160, 192, 224, 256}));
    EXPECT_EQ(nurse.m_heartsLeft, 0);

    // She leaves once the door behind her has shut; the player may go.
    EXPECT_EQ(b.m_twoState, TWO_STATE_TURNING_OFF);
    sceneTick(40);
    EXPECT_EQ(b.m_twoState, TWO_STATE_OFF);
    EXPECT_EQ(nurse.m_aiFunction, nullptr);
    EXPECT_EQ(LocalPlayer.m_scriptTicks, 0);
    EXPECT_EQ(LocalPlayer.m_idleTicks, 280);
    EXPECT_EQ(nurseCell.base, nullptr);  // she never comes back
    EXPECT_EQ(nurseCell.value, 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SceneTest, ANurseComesOutForAPlayerWithinATileOfTheMiddleOfHerWayAndForPimWithinTwo)
{
    // Her way's middle tile is (6, 5); a flying nurse needs no doors.
    const struct Case {
        bool pim;
        i32 tilesAcross, tilesDown;
        bool comes;
    } cases[] = {
        {false, 0, 0, true},  {false, 1, -1, true}, {false, 2, 0, false}, {false, 0, -2, false},
        {true, 2, 2, true},   {true, -2, 0, true},  {true, 3, 0, false},  {true, 0, -3, false},
    };
    for (const Case& c : cases) {
        if (c.pim)
            hero(600, 10);
        else
            LocalPlayer.m_baseObject = &playerBase.base;
        stand(600, 10);
        auto& nurse = dynamic_cast<CNurse&>(place("Nurse", 15, 1, nurseWay(true)));
        sceneTick();
        ASSERT_EQ(nurse.m_state, 1);
        stand(6 * 32 + 16 + c.tilesAcross * 32, 5 * 32 + 16 + c.tilesDown * 32);
        sceneTick();
        EXPECT_EQ(nurse.m_state, c.comes ? 2 : 1) << c.pim << " " << c.tilesAcross << " " << c.tilesDown;
        DeleteGameObject(nurse.m_index);
    }
}

TEST_F(SceneTest, ANurseWhoseDoorsAreNotTwoStateObjectsWaitsAndSaysSoAtMostOnceASecond)
{
    spawn("Guard", 2, 4, {}, 16, 16);
    door(9, 4);
    auto& nurse = dynamic_cast<CNurse&>(place("Nurse", 15, 1, nurseWay()));
    stand(200, 180);
    for (i32 i = 0; i < 100; ++i)
        tick(nurse);
    EXPECT_EQ(nurse.m_state, 1);
    EXPECT_EQ(LocalPlayer.m_scriptTicks, 0);  // the player is not held meanwhile
    const std::string lines = log();
    EXPECT_GE(count(lines, "Failed to find nurse doors"), 1) << lines;
    EXPECT_LE(count(lines, "Failed to find nurse doors"), 2) << lines;
}

TEST_F(SceneTest, AFlyingNurseNeverTouchesTheDoors)
{
    CTwoState& a = door(2, 4);
    auto& nurse = dynamic_cast<CNurse&>(place("Nurse", 15, 1, nurseWay(true)));
    stand(200, 180);
    sceneTick(3);
    EXPECT_EQ(nurse.m_state, 5);  // out at once
    EXPECT_EQ(nurse.m_y, 160 * kOne);  // in the air where she began
    sceneTick(400);
    EXPECT_EQ(nurse.m_aiFunction, nullptr);
    EXPECT_EQ(a.m_twoState, TWO_STATE_OFF);
    EXPECT_EQ(nurse.m_heartsLeft, 0);
}

TEST_F(SceneTest, ANurseWhoseDoorsStandOpenShutsThemAndOpensThemInView)
{
    CTwoState& a = door(2, 4);
    CTwoState& b = door(9, 4);
    a.m_twoState = b.m_twoState = TWO_STATE_ON;
    auto& nurse = dynamic_cast<CNurse&>(place("Nurse", 15, 1, nurseWay()));
    stand(200, 180);
    tick(nurse, 2);
    EXPECT_EQ(a.m_twoState, TWO_STATE_TURNING_ON);
    EXPECT_EQ(b.m_twoState, TWO_STATE_TURNING_ON);
    EXPECT_EQ(a.m_frameIndex, 0);
}

TEST_F(SceneTest, AHeartThatWouldLieOutsideTheMapIsNotMade)
{
    // A flying nurse along the last row, which the event map does not hold.
    auto& nurse = dynamic_cast<CNurse&>(
        place("Nurse", 15, 1,
              {forge::valueProperty(126, 1), forge::valueProperty(130, 3), forge::valueProperty(131, 7),
               forge::valueProperty(132, 10), forge::valueProperty(133, 7)}));
    stand(200, 7 * 32 + 10);
    tick(nurse, 400);
    EXPECT_EQ(nurse.m_aiFunction, nullptr);
    EXPECT_TRUE(hearts().empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(log().find("outside the map"), std::string::npos);
}

// A way whose tiles lie far outside any level (a level file can hold any
// value there) wraps her coordinates as the others wrap, and the scene
// goes on: the middle of the way from the lowest to the highest tile is
// tile (0, 0).
TEST_F(SceneTest, ANurseWhoseWayLiesFarOutsideAnyLevelStillComesOut)
{
    const u32 lowest = 0x80000000u, highest = 0x7FFFFFFFu;
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const u32 start = reversed ? highest : lowest, end = reversed ? lowest : highest;
        auto& nurse = dynamic_cast<CNurse&>(
            place("Nurse", 15, 1,
                  {forge::valueProperty(126, 1), forge::valueProperty(130, start), forge::valueProperty(131, start),
                   forge::valueProperty(132, end), forge::valueProperty(133, end)}));
        stand(16, 16);
        sceneTick();
        EXPECT_EQ(nurse.m_state, 1);
        sceneTick();
        EXPECT_EQ(nurse.m_state, 2);
        sceneTick(50);
        EXPECT_GE(nurse.m_state, 3);
        DeleteGameObject(nurse.m_index);
    }
}

TEST_F(SceneTest, ATelevisionPlaysItsMovieWhenItsOwnAnimationHasEndedAndIsGoneForGood)
{
    hero(200, 192);
    GameObject& tv = place("Telly", 6, 5);
    // An object after it in the table acts in the same pass.
    GameObject& after = create(400, 100);
    sceneTick(2);
    EXPECT_EQ(tv.m_state, 16);
    EXPECT_EQ(tv.m_animId, 4);
    EXPECT_EQ(LocalPlayer.m_scriptTicks, 280);
    EXPECT_TRUE(FrontEnd.movies.empty());
    sceneTick();
    EXPECT_TRUE(FrontEnd.movies.empty());  // the animation is still playing

    const u8 before = after.m_frameTick;
    sceneTick();
    ASSERT_EQ(FrontEnd.movies, std::vector<std::string>{"bonus.smk game bonus"});
    EXPECT_EQ(FrontEnd.frames, 3);
    EXPECT_EQ(FrontEnd.leftMenus, 1);
    EXPECT_EQ(tv.m_aiFunction, nullptr);
    EXPECT_NE(EventMap[5][6].value & kEventSpawnedBit, 0u);
    EXPECT_EQ(LocalPlayer.m_scriptTicks, 0);
    EXPECT_EQ(LocalPlayer.m_idleTicks, 280);
    EXPECT_NE(after.m_frameTick, before);
    sceneTick();
    EXPECT_EQ(FrontEnd.movies.size(), 1u);
}

TEST_F(SceneTest, ATelevisionWhoseMovieCannotBePlayedShowsNothingAndTheGameGoesOn)
{
    const struct Case {
        const char* what;
        const char* name;
        bool plays;
        const char* asked;  // of the front end; null: nothing
        const char* logged;
    } cases[] = {
        {"missing", "gone.smk", false, "gone.smk game bonus", "could not play movie gone.smk"},
        {"outside the game's folders", "../../secret.smk", true, nullptr, "leaves the game's folders"},
    };
    for (const Case& c : cases) {
        FrontEnd = {};
        FrontEnd.plays = c.plays;
        hero(200, 192);
        GameObject& tv = place("Telly", 6, 5, {textProperty(286, c.name)});
        sceneTick(4);
        EXPECT_EQ(tv.m_aiFunction, nullptr) << c.what;
        EXPECT_EQ(FrontEnd.movies, c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(FrontEnd.frames, 0) << c.what;
        EXPECT_EQ(FrontEnd.leftMenus, 0) << c.what;
        EXPECT_EQ(LocalPlayer.m_scriptTicks, 0) << c.what;
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.what;
        EventMap[5][6] = EventCell{};
    }
}

TEST_F(SceneTest, ATelevisionWithoutAMovieKeepsPlayingItsAnimation)
{
    hero(200, 192);
    GameObject& tv = place("Telly", 6, 5, {textProperty(286, "")});
    sceneTick(10);
    EXPECT_EQ(tv.m_state, 16);
    EXPECT_NE(tv.m_aiFunction, nullptr);
    EXPECT_TRUE(FrontEnd.movies.empty());
}

TEST_F(SceneTest, ADanceEndsWithThePlayerAsHeBeganExceptTheScoreOfTheLevel)
{
    Tplayer& p = LocalPlayer;
    p.m_levelIndex = 2;
    p.m_levelScore[1] = 100;
    p.m_levelScore[2] = 50;
    p.m_lives = 3;
    p.m_x = 300 * kOne;
    p.m_dancing = 1;
    EXPECT_EQ(PlayerDanceStep(&p), 4);
    EXPECT_EQ(p.m_dancing, 3);
    EXPECT_EQ(p.m_scriptTicks, 280);
    ASSERT_NE(GetGlobalData()->FindSection("DancePlayer"), nullptr);

    // While he dances he moves, loses a life and scores.
    p.m_x = 500 * kOne;
    p.m_lives = 2;
    p.m_levelScore[2] = 80;
    p.m_scriptTicks = 70;
    EXPECT_EQ(PlayerDanceStep(&p), 4);
    EXPECT_EQ(p.m_dancing, 4);
    EXPECT_EQ(PlayerDanceStep(&p), 26);
    EXPECT_EQ(p.m_dancing, 0);
    EXPECT_EQ(p.m_x, 300 * kOne);
    EXPECT_EQ(p.m_lives, 3);
    EXPECT_EQ(p.m_levelScore[2], 80);
    EXPECT_EQ(p.m_totalScore, 180);
    EXPECT_EQ(GetGlobalData()->FindSection("DancePlayer"), nullptr);
}

TEST_F(SceneTest, ADanceWhoseStoredRecordIsEmptyOrShortKeepsThePlayerAsHeIs)
{
    for (const size_t size : {size_t{0}, size_t{kPlayerStoredSize - 1}}) {
        Tplayer& p = LocalPlayer;
        p.m_x = 500 * kOne;
        p.m_lives = 2;
        const std::vector<u8> bytes(size, 0x55);
        GetGlobalData()->Set("DancePlayer", "data",
                             DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
        p.m_dancing = 4;
        EXPECT_EQ(PlayerDanceStep(&p), 26) << size;
        EXPECT_EQ(p.m_x, 500 * kOne) << size;
        EXPECT_EQ(p.m_lives, 2) << size;
        EXPECT_EQ(p.m_dancing, 0) << size;
        EXPECT_EQ(GetGlobalData()->FindSection("DancePlayer"), nullptr) << size;
    }
    LocalPlayer.m_dancing = 2;
    EXPECT_EQ(PlayerDanceStep(&LocalPlayer), 13);
}

}  // namespace
}  // namespace object_testing
