/*
 * Covers the tagged value that stores are made of and the byte blob it can hold. The tests build
 * values through the From functions, copy, assign and clear them, and read them back through
 * accessors of the right and the wrong type. Much of it concerns ownership: copies must outlive
 * their source, and freeing twice must do no harm.
 */
#include "gamedata/data_value.h"

#include <gtest/gtest.h>

namespace {

ValueList listOf(std::initializer_list<DataValue> items)
{
    ValueList list;
    for (const DataValue& item : items)
        list.Append(item);
    return list;
}

}  // namespace

TEST(DataValue, EachConstructorGivesItsTypeAndPayload)
{
    const u8 bytes[] = {1, 2, 3};
    // A default value is the bool false, the same state that Clear returns to, so there is no
    // separate empty type.
    EXPECT_EQ(DataValue().Type(), DataType::Bool);
    EXPECT_FALSE(DataValue().AsBool());
    EXPECT_EQ(DataValue::FromBool(true).Type(), DataType::Bool);
    EXPECT_TRUE(DataValue::FromBool(true).AsBool());
    EXPECT_EQ(DataValue::FromInt(-7).Type(), DataType::Int);
    EXPECT_EQ(DataValue::FromInt(-7).AsInt(), -7);
    EXPECT_EQ(DataValue::FromDouble(2.5).Type(), DataType::Double);
    EXPECT_EQ(DataValue::FromDouble(2.5).AsDouble(), 2.5);
    EXPECT_EQ(DataValue::FromString("hi").Type(), DataType::String);
    EXPECT_EQ(DataValue::FromString("hi").AsString(), "hi");
    EXPECT_EQ(DataValue::FromList(listOf({DataValue::FromInt(1)})).AsList().Count(), 1);
    // View only points at the caller's array. FromBlob takes a copy, hence the owned flag and the
    // different address checked below.
    DataValue blob = DataValue::FromBlob(DataBlob::View(bytes, 3));
    EXPECT_EQ(blob.Type(), DataType::Blob);
    EXPECT_EQ(blob.AsBlob().size, 3);
    EXPECT_TRUE(blob.AsBlob().owned);
    EXPECT_NE(blob.AsBlob().data, bytes);
    EXPECT_EQ(blob.AsBlob().data[2], 3);
}

TEST(DataValue, CopiesAreDeep)
{
    DataValue inner = DataValue::FromList(listOf({DataValue::FromString("a")}));
    DataValue outer = DataValue::FromList(listOf({inner, DataValue::FromInt(2)}));
    DataValue copy = outer;
    EXPECT_TRUE(copy == outer);
    // Both sources are cleared before the copy is read, so a copy sharing the inner list or its
    // string would fail here.
    outer.Clear();
    inner.Clear();
    EXPECT_EQ(copy.AsList().GetAt(0)->AsList().GetAt(0)->AsString(), "a");
    EXPECT_EQ(copy.AsList().GetAt(1)->AsInt(), 2);

    DataValue blob = DataValue::FromBlob(DataBlob::View("xyz", 3));
    DataValue blobCopy = blob;
    // The addresses differ while the values are equal, so the comparison goes by the bytes and not
    // by the pointer.
    EXPECT_NE(blobCopy.AsBlob().data, blob.AsBlob().data);
    EXPECT_TRUE(blobCopy == blob);
}

TEST(DataValue, AssignTakesTypeAndPayloadAndLeavesSelfAssignmentAlone)
{
    DataValue value = DataValue::FromInt(5);
    value.Assign(DataValue::FromString("text"));
    EXPECT_EQ(value.Type(), DataType::String);
    EXPECT_EQ(value.AsString(), "text");

    DataValue list = DataValue::FromList(listOf({DataValue::FromInt(1), DataValue::FromInt(2)}));
    DataValue before = list;
    // Freeing the old contents before copying would destroy the source here, as both are the same
    // object.
    list.Assign(list);
    EXPECT_TRUE(list == before);

    // A value may take a copy of a value it holds.
    list.Assign(*list.AsList().GetAt(1));
    // The source was the second item of the very list being replaced, so its 2 had to be taken
    // before the list was freed.
    EXPECT_EQ(list.Type(), DataType::Int);
    EXPECT_EQ(list.AsInt(), 2);
}

TEST(DataValue, ClearMakesBoolFalseAndMayRepeat)
{
    DataValue value = DataValue::FromBlob(DataBlob::View("ab", 2));
    value.Clear();
    EXPECT_EQ(value.Type(), DataType::Bool);
    EXPECT_FALSE(value.AsBool());
    // The second Clear meets a value that holds no bytes any more and must not free them again.
    value.Clear();
    value.Assign(DataValue::FromInt(3));
    EXPECT_EQ(value.AsInt(), 3);
}

TEST(DataValue, ReadingAnotherTypeGivesANeutralValue)
{
    EXPECT_EQ(DataValue::FromBool(true).AsInt(), 1);
    // Doubles are cut towards zero, so -3.9 gives -3 and not -4. A double beyond the int range
    // gives 0, since converting it directly is undefined in C++.
    EXPECT_EQ(DataValue::FromDouble(-3.9).AsInt(), -3);
    EXPECT_EQ(DataValue::FromDouble(1e300).AsInt(), 0);
    EXPECT_EQ(DataValue::FromInt(4).AsDouble(), 4.0);
    // Strings are not parsed: "5" reads as 0.
    EXPECT_EQ(DataValue::FromString("5").AsInt(), 0);
    EXPECT_EQ(DataValue::FromInt(5).AsString(), "");
    EXPECT_EQ(DataValue::FromInt(5).AsList().Count(), 0);
    EXPECT_EQ(DataValue::FromInt(5).AsBlob().size, 0);
    EXPECT_EQ(DataValue::FromInt(5).AsBlob().data, nullptr);
}

TEST(DataBlob, CopyOwnsExactlyTheBytesAndAnEmptyCopyHasNone)
{
    u8 bytes[] = {9, 8, 7, 6};
    DataBlob view = DataBlob::View(bytes, 4);
    EXPECT_FALSE(view.owned);
    DataBlob copy(view);
    EXPECT_TRUE(copy.owned);
    EXPECT_EQ(copy.size, 4);
    EXPECT_NE(copy.data, bytes);
    EXPECT_TRUE(copy == view);

    // A size of zero or below gives an empty copy with a null pointer, although the view itself
    // points at real bytes.
    for (i32 size : {0, -5}) {
        DataBlob described = DataBlob::View(bytes, size);
        DataBlob empty(described);
        EXPECT_EQ(empty.size, 0);
        EXPECT_EQ(empty.data, nullptr);
        EXPECT_TRUE(empty.owned);
    }
}

TEST(DataBlob, ReleaseFreesOnlyOwnedBytes)
{
    u8 bytes[] = {1, 2};
    DataBlob view = DataBlob::View(bytes, 2);
    view.Release();
    // The array belongs to the test, so releasing a view must leave its pointer alone.
    EXPECT_EQ(view.data, bytes);

    DataBlob copy(view);
    copy.Release();
    EXPECT_EQ(copy.data, nullptr);
    copy.Release();
    // A released blob can still be copied, and the copy is empty.
    DataBlob copyOfReleased(copy);
    EXPECT_EQ(copyOfReleased.size, 0);
    EXPECT_EQ(copyOfReleased.data, nullptr);
}
