// The objects' grid answers what a scan of every slot answers: randomized
// tables of objects of many frames, facings and places (in the level and
// outside it), asked before and after objects move in their steps, are made
// during the loop and placed by their makers, change their frames or go.
#include "gameplay/object_grid.h"

#include "engine/sprite_library.h"
#include "gameplay/collision.h"
#include "gameplay/tests/object_table_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr i32 kPixel = 0x10000;

bool anyObject(const GameObject&)
{
    return true;
}

bool evenKind(const GameObject& other)
{
    return other.m_kind % 2 == 0;
}

// What the grid's answer must be: the first slot of the table that answers.
i32 scanForOverlap(const GameObject& self, i32 after, ObjectFilter accept)
{
    for (i32 slot = after + 1; slot < std::min(HighestObject, ObjectCapacity); ++slot) {
        const GameObject& other = *ObjectAt(slot);
        if (&other != &self && other.m_aiFunction && accept(other) && ObjectsOverlap(self, other) > 0)
            return slot;
    }
    return -1;
}

// Whether the object's frame (at either facing) or position meets the
// rectangle of whole pixels, edges included.
bool meets(const GameObject& object, i32 left, i32 top, i32 right, i32 bottom)
{
    const i64 x = object.m_x / kPixel, y = object.m_y / kPixel;
    const auto inside = [&](i64 l, i64 t, i64 r, i64 b) { return l <= right && r >= left && t <= bottom && b >= top; };
    if (inside(x, y, x, y))
        return true;
    const AnimFrame* frame = object.m_frame;
    if (!frame)
        return false;
    const i64 top0 = y + frame->origin.y, bottom0 = top0 + frame->height - 1;
    const i64 left0 = x + frame->origin.x, mirrored = x - frame->origin.x - frame->width;
    return inside(left0, top0, left0 + frame->width - 1, bottom0) ||
           inside(mirrored, top0, mirrored + frame->width - 1, bottom0);
}

class ObjectGridTest : public object_testing::ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        InitLevelObjects();
        // Frames of many sizes and origins, each with a mask of its own.
        for (size_t i = 0; i < frames.size(); ++i) {
            AnimFrame& frame = frames[i];
            frame.width = static_cast<u16>(1 + random() % 90);
            frame.height = static_cast<u16>(1 + random() % 70);
            frame.origin = {static_cast<i16>(static_cast<i32>(random() % 120) - 80),
                            static_cast<i16>(static_cast<i32>(random() % 100) - 70)};
            masks[i].resize((size_t{frame.width} * frame.height + 31) / 32 * 4 + 4);
            for (u8& byte : masks[i])
                byte = static_cast<u8>(random() % 3 == 0 ? 0 : random());
            frame.mask = i % 7 == 3 ? nullptr : masks[i].data();
            pointers[i] = &frame;
        }
        animation.frameCount = static_cast<u16>(frames.size());
        animation.frames = pointers.data();
        animations[0] = {1, &animation};
        base.animations = animations.data();
        base.animationCount = 1;
    }

    u32 random() { return static_cast<u32>(engine()); }

    // A place in the 640 by 320 pixel level, or up to a level's size outside it.
    i32 place(i32 size)
    {
        return (static_cast<i32>(random() % static_cast<u32>(3 * size)) - size) * kPixel +
               static_cast<i32>(random() % kPixel);
    }

    void dress(i32 slot)
    {
        GameObject& object = *ObjectAt(slot);
        object.m_x = place(640);
        object.m_y = place(320);
        object.m_facing = static_cast<i8>(static_cast<i32>(random() % 3) - 1);
        object.m_kind = static_cast<u8>(random());
        object.SetFrame(static_cast<i32>(random() % (frames.size() + 1)));  // one past the end: no frame
    }

    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            if (i32 slot = create(0, 0))
                dress(slot);
        for (i32 slot = 1; slot < HighestObject; ++slot)
            if (random() % 9 == 0)
                DeleteGameObject(slot);
    }

    // The live objects' questions, to the grid and to the scan: every
    // object's, or those of a few taken at random.
    void expectSameAnswers(const std::string& when, bool everyObject = true)
    {
        for (i32 slot = 1; slot < HighestObject; ++slot) {
            const GameObject& self = *ObjectAt(slot);
            if (!self.m_aiFunction || (!everyObject && random() % 16 != 0))
                continue;
            for (ObjectFilter accept : {anyObject, evenKind}) {
                for (i32 after = 0;;) {
                    const i32 scanned = scanForOverlap(self, after, accept);
                    ASSERT_EQ(NextOverlappingObject(self, after, accept), scanned)
                        << when << ": slot " << slot << " after " << after;
                    if (scanned < 0)
                        break;
                    after = scanned;
                }
            }
        }
        std::vector<i32> near;
        for (int i = 0; i < (everyObject ? 200 : 20); ++i) {
            const i32 left = place(640) / kPixel, top = place(320) / kPixel;
            const i32 right = left + static_cast<i32>(random() % 200), bottom = top + static_cast<i32>(random() % 200);
            const i32 after = static_cast<i32>(random() % 8) * 40;
            ObjectsNear(left, top, right, bottom, after, near);
            ASSERT_TRUE(std::is_sorted(near.begin(), near.end())) << when;
            ASSERT_EQ(std::adjacent_find(near.begin(), near.end()), near.end()) << when;
            for (i32 slot = after + 1; slot < HighestObject; ++slot) {
                const GameObject& object = *ObjectAt(slot);
                if (object.m_aiFunction && meets(object, left, top, right, bottom)) {
                    ASSERT_TRUE(std::binary_search(near.begin(), near.end(), slot))
                        << when << ": slot " << slot << " missing near " << left << "," << top << " to " << right
                        << "," << bottom;
                }
            }
            for (i32 slot : near)
                ASSERT_TRUE(slot > after && slot < HighestObject) << when;
        }
    }

    std::mt19937 engine{1};
    std::array<AnimFrame, 24> frames{};
    std::array<std::vector<u8>, 24> masks;
    std::array<AnimFrame*, 24> pointers{};
    Animation animation{};
    std::array<BaseObjectAnimation, 1> animations{};
};

TEST_F(ObjectGridTest, AnswersAsAScanOfEveryRandomTable)
{
    for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        engine.seed(seed);
        fill(seed % 2 ? 510 : static_cast<int>(20 + random() % 200));
        expectSameAnswers("outside the loop");
        BeginObjectGrid();
        expectSameAnswers("filed");

        // A loop's worth of changes, each asked about at once.
        for (int step = 0; step < 60; ++step) {
            const i32 slot = 1 + static_cast<i32>(random() % static_cast<u32>(HighestObject));
            switch (random() % 5) {
            case 0:  // an object's own step moves it, turns it and shows another frame
                if (slot < HighestObject && ObjectAt(slot)->m_aiFunction) {
                    BeginObjectStep(slot);
                    dress(slot);
                    expectSameAnswers("in a step", false);
                    FileObjectAfterStep(slot);
                }
                break;
            case 1:  // an object is made, and its maker places it afterwards
                if (i32 made = create(0, 0)) {
                    expectSameAnswers("made", false);
                    ObjectAt(made)->m_x = place(640);
                    ObjectAt(made)->m_y = place(320);
                }
                break;
            case 2:  // another object's step gives it a new frame
                if (slot < HighestObject && ObjectAt(slot)->m_aiFunction)
                    ObjectAt(slot)->SetFrame(static_cast<i32>(random() % frames.size()));
                break;
            case 3:  // it goes
                if (slot < HighestObject)
                    DeleteGameObject(slot);
                break;
            default:  // it turns in another's step
                if (slot < HighestObject)
                    ObjectAt(slot)->m_facing = static_cast<i8>(-ObjectAt(slot)->m_facing);
                break;
            }
            expectSameAnswers("step " + std::to_string(step), false);
        }
        EndObjectGrid();
        expectSameAnswers("after the loop");
        EXPECT_EQ(messages, std::vector<std::string>{});
        for (i32 slot = 1; slot < HighestObject; ++slot)
            if (ObjectAt(slot)->m_aiFunction)
                DeleteGameObject(slot);
        HighestObject = 1;
    }
}

}  // namespace
