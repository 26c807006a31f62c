// The lobby's chat ring: the view over the last lines, scrolling back, and
// lines split to the width of the view.
#include "frontend/chat_ring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every character 10 pixels wide; the view takes 327.
i32 tenEach(std::string_view text) { return static_cast<i32>(text.size()) * 10; }
constexpr i32 kWidth = 327;

void addNumbered(ChatRing& ring, int from, int to)
{
    for (int i = from; i <= to; ++i)
        ring.Add("line " + std::to_string(i), tenEach, kWidth);
}

TEST(ChatRing, ShowsTheNewestAtTheBottomAndKeepsTheLastFifty)
{
    ChatRing ring;
    EXPECT_EQ(ring.Shown(ChatRing::kShown - 1), " ");  // empty entries are one space
    addNumbered(ring, 1, 51);
    EXPECT_EQ(ring.Shown(ChatRing::kShown - 1), "line 51");
    EXPECT_EQ(ring.Shown(0), "line 37");
    // The 51st line took the place of the first: scrolled all the way back,
    // the top line is the oldest one left.
    ring.SetScroll(ChatRing::kMaxScroll);
    EXPECT_EQ(ring.Shown(0), "line 2");
    EXPECT_EQ(ring.Shown(ChatRing::kShown - 1), "line 16");
}

TEST(ChatRing, ScrollsWithinItsEndsAndANewLineComesBackToTheNewest)
{
    ChatRing ring;
    addNumbered(ring, 1, 20);
    EXPECT_FALSE(ring.ScrollDown());
    EXPECT_EQ(ring.Scroll(), 0);
    ring.SetScroll(99);
    EXPECT_EQ(ring.Scroll(), ChatRing::kMaxScroll);
    EXPECT_FALSE(ring.ScrollUp());
    EXPECT_EQ(ring.Scroll(), ChatRing::kMaxScroll);
    EXPECT_TRUE(ring.ScrollDown());
    EXPECT_EQ(ring.Scroll(), ChatRing::kMaxScroll - 1);
    ring.Add("new", tenEach, kWidth);
    EXPECT_EQ(ring.Scroll(), 0);
    EXPECT_EQ(ring.Shown(ChatRing::kShown - 1), "new");
}

TEST(ChatRing, SplitsAWideLineOnceAtItsLastSpaceThatFits)
{
    struct Case {
        std::string text;
        std::vector<std::string> entries;  // the entries it becomes, oldest first
    };
    const std::string wide(50, 'x');  // 500 pixels, no space
    const std::string words = std::string(20, 'a') + " " + std::string(10, 'b') + " " + std::string(20, 'c');
    const Case cases[] = {
        {"fits", {"fits"}},
        {std::string(32, 'x'), {std::string(32, 'x')}},  // 320 pixels
        // No space: the first part is empty and the whole text follows.
        {wide, {"", wide}},
        // Cut at the last space that leaves 327 pixels or less; the rest
        // keeps its space and may be wider than the view.
        {words, {std::string(20, 'a') + " " + std::string(10, 'b'), " " + std::string(20, 'c')}},
        {std::string(33, 'a') + " " + wide, {"", std::string(33, 'a') + " " + wide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChatRing ring;
        ring.Add(c.text, tenEach, kWidth);
        ASSERT_EQ(ring.Head() + 1, static_cast<i32>(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(ring.Entry(static_cast<i32>(i)), c.entries[i]);
    }
}

TEST(ChatRing, AnOverlongTextIsCutBeforeItIsLaidOut)
{
    ChatRing ring;
    ring.Add(std::string(5000, 'z'), [](std::string_view) { return 0; }, kWidth);
    EXPECT_EQ(ring.Entry(0).size(), ChatRing::kMaxText);
}

}  // namespace
