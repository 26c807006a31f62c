/*
 * Pins down what GameObject does for its subclasses: the fixed record that Save writes and Load
 * reads back, animation stepping, frame sounds and property lookup. SetAnimation picks a sequence
 * of frames and AdvanceAnimation moves through it tick by tick, starting sounds in the shared
 * SoundChannels table as frames come up. Loading has to find its frame again, since the record
 * holds an animation id and no frame pointer.
 */
#include "objects/tests/object_fixture.h"

#include "engine/file_object.h"
#include "engine/property_list.h"
#include "engine/sprite_library.h"
#include "gameplay/game_object.h"

namespace object_testing {
namespace {

// Gives the stored fields telling values, so that a swapped, missing or wrongly sized one changes
// the byte image. The health is deliberately wider than the single byte it is stored in.
void fillHead(GameObject& o)
{
    o.m_spawnX = 0x01020304;
    o.m_spawnY = -2;
    o.m_x = 0x11223344;
    o.m_y = 5;
    o.m_speedX = -0x10000;
    o.m_speedY = 6;
    o.m_accelX = 7;
    o.m_accelY = 8;
    o.m_timer = 9;
    o.m_createFlags = 0x4000;
    o.m_animId = ANIM_WRAP;
    o.m_drawMode = 0xA1;
    o.m_lightKind = 0xA2;
    o.m_frameIndex = 2;
    o.m_subState = 0xA4;
    o.m_health = 0x1234;
    o.m_lightFlag = 0xA6;
    o.m_frameTick = 0xA7;
    o.m_frameDelay = 0xA8;
    o.m_frameChannel = 5;
    o.m_collisionClass = 0xAA;
    o.m_state = 0xAB;
    o.m_score = 0xBEEF;
    o.m_kind = 0xAC;
    o.m_facing = -1;
    o.m_blinkCountdown = 0xAE;
    o.m_prevState = 0xAF;
    o.m_updatePass = 2;
}

TEST_F(ObjectTest, TheStoredHeadIsSixtyLittleEndianBytes)
{
    GameObject& object = create(10, 10);
    fillHead(object);
    MemFile file;
    // The qualified call runs GameObject's own Save whatever the object's class is, so only the
    // common head is written.
    ASSERT_TRUE(object.GameObject::Save("Object1", &file));
    // Ten 32-bit fields take 40 bytes, m_animId 2, eleven single bytes follow, then m_score in 2
    // and five more single bytes: 40 + 2 + 11 + 2 + 5 = 60. Of the health 0x1234 only 0x34 is
    // stored.
    const std::vector<u8> expected = {
        0x04, 0x03, 0x02, 0x01, 0xfe, 0xff, 0xff, 0xff, 0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0,
        0x00, 0x00, 0xff, 0xff, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0x00, 0x40, 0, 0,
        ANIM_WRAP, 0, 0xA1, 0xA2, 2, 0xA4, 0x34, 0xA6, 0xA7, 0xA8, 5, 0xAA, 0xAB, 0xEF, 0xBE,
        0xAC, 0xff, 0xAE, 0xAF, 2,
    };
    EXPECT_EQ(file.Bytes(), expected);

    // Read back into a fresh object: the health keeps its low byte, and the
    // stored animation starts again at frame 0 with a fresh delay.
    GameObject& copy = create(0, 0);
    file.Seek(0, File::Begin);
    ASSERT_TRUE(copy.GameObject::Load("Object1", &file));
    EXPECT_EQ(copy.m_x, 0x11223344);
    EXPECT_EQ(copy.m_speedX, -0x10000);
    EXPECT_EQ(copy.m_health, 0x34);
    EXPECT_EQ(copy.m_score, 0xBEEF);
    EXPECT_EQ(copy.m_facing, -1);
    EXPECT_EQ(copy.m_animId, ANIM_WRAP);
    EXPECT_EQ(copy.m_frameIndex, 0);
    EXPECT_EQ(copy.m_frameDelay, 0);
    EXPECT_EQ(copy.m_frameSound, 0u);
    EXPECT_EQ(copy.m_frame, FindAnimation("Anims\\Wrap", 0)->frames[0]);
}

TEST_F(ObjectTest, AShortHeadIsRefusedAndChangesNothing)
{
    GameObject& object = create(10, 10);
    fillHead(object);
    MemFile file;
    ASSERT_TRUE(object.GameObject::Save("Object1", &file));
    std::vector<u8> bytes = file.Bytes();
    // Leaves 59 bytes. The length has to be checked before the first field is assigned, or m_x
    // would already differ below.
    bytes.pop_back();
    MemFile shortFile(bytes);
    GameObject& other = create(3, 4);
    EXPECT_FALSE(other.GameObject::Load("Object2", &shortFile));
    EXPECT_EQ(other.m_x, 3 * 65536);
    EXPECT_EQ(other.m_animId, ANIM_HOLD);
    EXPECT_FALSE(other.GameObject::Load("Object2", nullptr));
}

TEST_F(ObjectTest, AStoredAnimationTheBaseLacksKeepsTheRecreatedOneAtTheStoredFrame)
{
    GameObject& object = create(10, 10);
    fillHead(object);
    object.m_animId = 77;
    MemFile file;
    object.GameObject::Save("Object1", &file);
    GameObject& copy = create(0, 0);  // animation 1, "Hold", three frames
    file.Seek(0, File::Begin);
    ASSERT_TRUE(copy.GameObject::Load("Object1", &file));
    // The id is marked as none, yet the frames of Hold, selected at creation, stay in use; index 2
    // is valid there because Hold has three frames.
    EXPECT_EQ(copy.m_animId, kNoAnimation);
    EXPECT_EQ(copy.m_frameIndex, 2);
    EXPECT_EQ(copy.m_frame, FindAnimation("Anims\\Hold", 0)->frames[2]);
    // The frame is not restarted: the stored tick stands, no frame sound starts.
    EXPECT_EQ(copy.m_frameTick, 0xA7);
    EXPECT_EQ(copy.m_frameSound, 0u);
}

// Frame index and result of each tick.
struct Step {
    i32 frame;
    // As the expected steps below show: -1 while the frame's delay runs, 0 for a plain step, 1 at
    // the end of a held animation, 2 on starting over, 3 on turning round.
    i32 result;
};

std::vector<Step> run(GameObject& object, int ticks)
{
    std::vector<Step> steps;
    for (int i = 0; i < ticks; ++i) {
        const i32 result = object.AdvanceAnimation();
        steps.push_back({object.m_frameIndex, result});
    }
    return steps;
}

// Must stay in the namespace of Step, where the vector comparison finds it by argument-dependent
// lookup.
bool operator==(const Step& a, const Step& b) { return a.frame == b.frame && a.result == b.result; }

TEST_F(ObjectTest, EachLoopModeStepsItsWay)
{
    // The first entry is the state after one tick, so the starting frame 0 is not listed.
    // Ping-pong is uneven at its ends: the turn at the top spends a tick still on frame 3, while
    // the turn at the bottom goes from 0 straight to 1.
    const struct {
        u16 animation;
        std::vector<Step> steps;
    } cases[] = {
        {ANIM_WRAP, {{1, 0}, {2, 0}, {0, 2}, {1, 0}}},
        {ANIM_PING, {{1, 0}, {2, 0}, {3, 0}, {3, 3}, {2, 0}, {1, 0}, {0, 0}, {1, 3}, {2, 0}}},
        {ANIM_EMPTY, {{-1, 2}, {-1, 2}}},  // shows nothing and starts over
    };
    for (const auto& c : cases) {
        GameObject& object = create(0, 0);
        ASSERT_TRUE(object.SetAnimation(c.animation));
        EXPECT_EQ(run(object, static_cast<int>(c.steps.size())), c.steps) << "animation " << c.animation;
        if (c.animation == ANIM_EMPTY) {
            EXPECT_EQ(object.m_frame, nullptr);
        }
    }

    GameObject plain;
    EXPECT_EQ(plain.AdvanceAnimation(), ANIM_NONE);
}

TEST_F(ObjectTest, AFrameOfSpeedTenShowsForEightTicksAndHoldStaysOnTheLast)
{
    GameObject& object = create(0, 0);  // "Hold", speed 10
    ASSERT_EQ(object.m_animId, ANIM_HOLD);
    EXPECT_EQ(object.m_frameDelay, 7);
    // A delay of 7 means seven ticks without change and a step on the eighth, so ticks 8 and 16
    // reach frames 1 and 2, and tick 24 reports the end without moving.
    std::vector<Step> expected(7, Step{0, -1});
    expected.push_back({1, 0});
    expected.insert(expected.end(), 7, Step{1, -1});
    expected.push_back({2, 0});
    expected.insert(expected.end(), 7, Step{2, -1});
    expected.push_back({2, 1});
    EXPECT_EQ(run(object, 24), expected);

    // Selecting the current animation again restarts nothing.
    EXPECT_TRUE(object.SetAnimation(ANIM_HOLD));
    EXPECT_EQ(object.m_frameIndex, 2);
    EXPECT_FALSE(object.SetAnimation(99));
    EXPECT_EQ(object.m_animId, ANIM_HOLD);
}

i32 channelsWith(const AudSample* sample, i32 state)
{
    i32 count = 0;
    for (const SoundChannel& channel : SoundChannels)
        count += channel.sample == sample && channel.state == state;
    return count;
}

TEST_F(ObjectTest, FrameSoundsPlayOncePerSelectionAndLoopWhileTheyRun)
{
    AudSample* ding = FindSound("Anims\\Ding", 0);
    AudSample* splash = FindSound("Anims\\Splash", 0);
    ASSERT_TRUE(ding && splash);
    GameObject& object = create(0, 0);
    ASSERT_TRUE(object.SetAnimation(ANIM_SOUND));  // frames: none, Ding once, Splash looping

    object.AdvanceAnimation();
    EXPECT_EQ(channelsWith(ding, CHANNEL_START), 1);
    EXPECT_EQ(object.m_frameSound, kFrameSoundPlayedOnce);
    std::memset(SoundChannels, 0, sizeof SoundChannels);  // the sound has ended

    object.AdvanceAnimation();
    EXPECT_EQ(channelsWith(splash, CHANNEL_START_LOOP), 1);
    // Besides the two flags, the word keeps from bit 2 upward the index of the frame whose loop is
    // running, here 2 for Splash.
    EXPECT_EQ(object.m_frameSound, kFrameSoundPlayedOnce | kFrameSoundLooping | 2u << 2);
    EXPECT_EQ(SoundChannels[object.m_frameChannel].sample, splash);

    // The loop is kept alive on the frames after it; the once-sound stays quiet.
    SoundChannels[object.m_frameChannel].state = CHANNEL_LOOP_UNRENEWED;
    // Two ticks wrap frame 2 to 0 and then reach 1, the Ding frame, where a lost played-once flag
    // would start the sound again.
    object.AdvanceAnimation();
    object.AdvanceAnimation();
    EXPECT_EQ(object.m_frameIndex, 1);
    EXPECT_EQ(SoundChannels[object.m_frameChannel].state, CHANNEL_LOOP_RENEWED);
    EXPECT_EQ(channelsWith(ding, CHANNEL_START), 0);

    // Another animation and back: the once-sound is armed again.
    ASSERT_TRUE(object.SetAnimation(ANIM_WRAP));
    ASSERT_TRUE(object.SetAnimation(ANIM_SOUND));
    EXPECT_EQ(object.m_frameSound, 0u);
    object.AdvanceAnimation();
    EXPECT_EQ(channelsWith(ding, CHANNEL_START), 1);
}

TEST_F(ObjectTest, RandomFrameSoundsNameOnlyLevelSoundsThatExist)
{
    AudSample* ding = FindSound("Anims\\Ding", 0);
    // Sound numbers count from 1, so this entry is sound 1; number 60 has no sound behind it, and
    // frame 0 takes no channel.
    LevelSounds[0] = ding;
    GameObject& object = create(0, 0);
    ASSERT_TRUE(object.SetAnimation(ANIM_RANDOM));  // frame 0 names sound 60, frame 1 sound 1
    EXPECT_EQ(SoundChannels[0].state, CHANNEL_FREE);
    EXPECT_EQ(object.m_randomChannel, -1);
    object.AdvanceAnimation();
    EXPECT_EQ(SoundChannels[0].sample, ding);
    EXPECT_EQ(SoundChannels[0].state, CHANNEL_START);
    EXPECT_EQ(object.m_randomChannel, 0);
}

TEST_F(ObjectTest, PropertiesComeFromTheCellThenItsBaseOrFromTheObjectsBase)
{
    EventCell& cell = EventMap[2][3];
    cell.base = thing();
    setProperties(cell.properties, {forge::valueProperty(112, 5), forge::blobProperty(237, {'g', 'a', 't', 'e', 0})});
    // Pixel (100, 72) lies in column 3 and row 2, the cell filled above. Its own 112 of 5 hides
    // the base object's 9, 113 falls through to the base, and 114 is in neither.
    GameObject& placed = create(3 * 32 + 4, 2 * 32 + 8, kCreatedFromEventMap);
    ASSERT_EQ(placed.GetEventCell(), &cell);
    ASSERT_NE(placed.FindProperty(112), nullptr);
    EXPECT_EQ(placed.FindProperty(112)->value(), 5u);
    ASSERT_NE(placed.FindProperty(113), nullptr);
    EXPECT_EQ(placed.FindProperty(113)->value(), 7u);
    EXPECT_EQ(placed.FindProperty(114), nullptr);
    EXPECT_EQ(placed.FindPropertyText(237), "gate");
    EXPECT_EQ(placed.FindPropertyText(112), "");

    // Any other flags: no cell, the object's own base object.
    GameObject& loose = create(3 * 32 + 4, 2 * 32 + 8, 0x4001);
    EXPECT_EQ(loose.GetEventCell(), nullptr);
    ASSERT_NE(loose.FindProperty(112), nullptr);
    EXPECT_EQ(loose.FindProperty(112)->value(), 9u);
    EXPECT_EQ(loose.FindProperty(114), nullptr);
    EXPECT_EQ(loose.FindPropertyText(237), "");
}

}  // namespace
}  // namespace object_testing
