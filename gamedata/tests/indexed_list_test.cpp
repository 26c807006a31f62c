/*
 * Exercises a list of strings that is reached by index through a remembered position, the cursor.
 * The tests mix adding, reading and removing, and check the cursor after steps that move it, since
 * a wrong one would make later lookups return the wrong item.
 */
#include "gamedata/string_list.h"

#include <gtest/gtest.h>

namespace {

StringList listOf(std::initializer_list<const char*> items)
{
    StringList list;
    for (const char* item : items)
        list.Add(item);
    return list;
}

// Puts a dot after each item, so that an empty or doubled item shows in the result.
std::string joined(const StringList& list)
{
    std::string out;
    for (const std::string& item : list)
        out += item + ".";
    return out;
}

}  // namespace

TEST(StringList, AddReturnsTheIndexAndLeavesTheCursorOnTheNewItem)
{
    StringList list;
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.CursorIndex(), 0);
    EXPECT_EQ(*list.GetAt(0), "a");
    EXPECT_EQ(list.Add("b"), 1);
    EXPECT_EQ(list.Add("c"), 2);
    EXPECT_EQ(list.CursorIndex(), 2);
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, GetAtWalksForwardFromTheCursorAndRestartsWhenGoingBack)
{
    StringList list = listOf({"a", "b", "c", "d"});
    // The order covers each kind of move: one step forward, one back, staying put, a jump over an
    // item from 1 to 3, and a return to the start.
    for (i32 i : {0, 1, 2, 1, 1, 3, 0}) {
        ASSERT_NE(list.GetAt(i), nullptr);
        EXPECT_EQ(*list.GetAt(i), std::string(1, static_cast<char>('a' + i)));
        EXPECT_EQ(list.CursorIndex(), i);
    }
}

TEST(StringList, GetAtOutsideTheListGivesNull)
{
    StringList list = listOf({"a", "b"});
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(StringList().GetAt(0), nullptr);
    // The failed lookups before this must not spoil the cursor for a valid index.
    EXPECT_EQ(*list.GetAt(1), "b");
}

TEST(StringList, RemoveAtKeepsHeadTailAndCursorRight)
{
    StringList list = listOf({"a", "b", "c", "d"});
    list.RemoveAt(3);  // the tail: the item before it becomes the tail
    // Getting index 3 again, with the item in its proper place, shows that the tail moved back to
    // "c" when "d" was removed.
    EXPECT_EQ(list.Add("e"), 3);
    EXPECT_EQ(joined(list), "a.b.c.e.");
    list.RemoveAt(1);
    // Removing index 1 puts the cursor on the item before it.
    EXPECT_EQ(list.CursorIndex(), 0);
    EXPECT_EQ(joined(list), "a.c.e.");
    list.RemoveAt(0);
    EXPECT_EQ(joined(list), "c.e.");
    EXPECT_EQ(*list.GetAt(0), "c");
    // An index past the end is ignored, and the count stays 2.
    list.RemoveAt(7);
    EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, RemovingTheOnlyItemLeavesAnEmptyListThatStillAppends)
{
    StringList list = listOf({"a"});
    list.RemoveAt(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.begin(), list.end());
    // Adding after the list ran empty must set the head again as well as the tail.
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(joined(list), "b.");
}

TEST(StringList, CopiesAreDeepAndClearEmpties)
{
    StringList list = listOf({"a", "b"});
    StringList copy = list;
    *copy.GetAt(0) = std::string("x");
    // The copy has to append to its own tail. With a shared one, "c" would turn up in the
    // original.
    copy.Add("c");
    EXPECT_EQ(joined(list), "a.b.");
    EXPECT_EQ(joined(copy), "x.b.c.");
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.CursorIndex(), 0);
    EXPECT_EQ(copy.GetAt(0), nullptr);
}
