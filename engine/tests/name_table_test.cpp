/*
 * Checks the lookup tables that map names to functions, data and lists. They differ in ways that
 * callers depend on: NameTable compares case and refuses a long name, while NameList ignores case
 * and shortens it. The library and file tables ignore case too, and the library table refuses a
 * name of 32 characters.
 */
#include "engine/name_table.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void aiA(i32) {}
void aiB(i32) {}

}  // namespace

// IndexOf counts from one so that 0 can mean not found, while ValueAt counts from zero: the entry
// found as 2 is read with ValueAt(1).
TEST(NameTable, IndexOfIsExactAndOneBased)
{
    NameTable table;
    ASSERT_TRUE(table.Add("AIFloating", aiA));
    ASSERT_TRUE(table.Add("AIBox", aiB));
    EXPECT_EQ(table.IndexOf("AIBox"), 2);
    EXPECT_EQ(table.IndexOf("aibox"), 0);
    EXPECT_EQ(table.IndexOf("AIAnvil"), 0);
    EXPECT_EQ(table.ValueAt(0), aiA);
    EXPECT_EQ(table.ValueAt(1), aiB);
    EXPECT_EQ(table.ValueAt(-1), nullptr);
    EXPECT_EQ(table.ValueAt(2), nullptr);
}

TEST(NameTable, RefusesLongNamesAndAFullTable)
{
    NameTable table;
    EXPECT_FALSE(table.Add(std::string(32, 'x').c_str(), aiA));
    EXPECT_TRUE(table.Add(std::string(31, 'x').c_str(), aiA));
    // Repeated names are accepted, which lets one name fill the table. The assertion also ends the
    // loop if Add fails before count reaches the capacity.
    while (table.count < NameTable::kCapacity)
        ASSERT_TRUE(table.Add("AI", aiB));
    EXPECT_FALSE(table.Add("One more", aiA));
    EXPECT_EQ(table.count, NameTable::kCapacity);
}

TEST(NameList, FindIgnoresCaseAndStaysWithinItsRoom)
{
    NameList* list = NameList::Create(0, 2);
    int a = 0, b = 0;
    ASSERT_TRUE(list->Add("Walk", &a));
    ASSERT_TRUE(list->Add(std::string(40, 'n').c_str(), &b));
    EXPECT_FALSE(list->Add("Three", &a));
    EXPECT_EQ(list->Find("wALK"), &a);
    EXPECT_EQ(list->Find(std::string(31, 'N').c_str()), &b);  // names keep their first 31 characters
    // Only the stored name was cut to 31 characters; the name searched for is not, so the full 40
    // no longer match.
    EXPECT_EQ(list->Find(std::string(40, 'n').c_str()), nullptr);
    EXPECT_EQ(list->Find("Run"), nullptr);

    // A list without room has no entries array, and both Add and Find must cope with that.
    NameList* none = NameList::Create(0, 0);
    EXPECT_EQ(none->entries, nullptr);
    EXPECT_FALSE(none->Add("Walk", &a));
    EXPECT_EQ(none->Find("Walk"), nullptr);
}

TEST(LibraryAndFileTables, FindIgnoresCaseAndClearOfEmptyTablesDoesNothing)
{
    ResourceLibraryTable libraries;
    BaseObjectFileTable files;
    libraries.Clear();
    files.Clear();
    EXPECT_EQ(libraries.count, 0);
    EXPECT_EQ(files.count, 0);

    NameList* animations = NameList::Create(0, 0);
    NameList* sounds = NameList::Create(0, 0);
    ASSERT_TRUE(libraries.Add("Special", animations, sounds));
    EXPECT_EQ(libraries.FindAnimations("SPECIAL"), animations);
    EXPECT_EQ(libraries.FindSounds("special"), sounds);
    EXPECT_EQ(libraries.FindAnimations("Specia"), nullptr);
    EXPECT_FALSE(libraries.Add(std::string(32, 'L').c_str(), animations, sounds));

    NameList* objects = NameList::Create(2, 0);
    ASSERT_TRUE(files.Add("Enemies", objects));
    EXPECT_EQ(files.Find("eNEMIES"), objects);
    EXPECT_EQ(files.Find("Enemy"), nullptr);
    files.Clear();
    EXPECT_EQ(files.Find("Enemies"), nullptr);
}
