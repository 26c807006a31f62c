/*
 * Checks a DataStore's binary form both ways: the bytes WriteBinary produces, and what ReadBinary
 * leaves in a store after whole, unusual, cut or damaged input. The forge writer builds the same
 * form from plain contents, giving bytes to compare with and bytes to alter. Counts, lengths and
 * types take four bytes, low byte first, so the tests can work out where a field lies and
 * overwrite it. A failed read returns false but keeps the entries completed before it, which
 * describeStore and describeEntries make visible as text.
 */
#include "gamedata/data_store.h"
#include "gamedata/tests/describe_store.h"
#include "tools/forge/writers/data_store_file.h"

#include <gtest/gtest.h>

namespace {

// The result is ReadBinary's own; after false the store may still hold entries, which the callers
// go on to check.
bool readInto(DataStore& store, const std::string& bytes)
{
    MemFile file(bytes.data(), bytes.size());
    return store.ReadBinary(file);
}

std::string binaryOf(DataStore& store)
{
    MemFile file;
    EXPECT_TRUE(store.WriteBinary(file));
    // Built from a range rather than a C string, because the form is full of zero bytes.
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// Sections come into being only through Set, so one without entries leaves no trace in the store.
void fill(DataStore& store, const forge::StoreContents& contents)
{
    for (const forge::StoreSection& section : contents)
        for (const forge::StoreEntry& entry : section.entries)
            store.Set(section.name, entry.key, entry.value);
}

ValueList listOf(std::initializer_list<DataValue> items)
{
    ValueList list;
    for (const DataValue& item : items)
        list.Append(item);
    return list;
}

// One third has no exact binary or short decimal form, so lost precision would show; the name
// holds quotes and the blob a zero byte. The list must stay the last entry of "player", because
// the truncation test removes it with pop_back.
forge::StoreContents allTypes()
{
    const u8 bytes[] = {0, 1, 2, 255};
    return {
        {"player",
         {{"alive", DataValue::FromBool(true)},
          {"lives", DataValue::FromInt(-3)},
          {"speed", DataValue::FromDouble(1.0 / 3)},
          {"name", DataValue::FromString("Pim \"the\" Quick")},
          {"data", DataValue::FromBlob(DataBlob::View(bytes, 4))},
          {"empty", DataValue::FromBlob(DataBlob())},
          {"items", DataValue::FromList(listOf({DataValue::FromInt(1), DataValue::FromString("x")}))}}},
        {"game", {{"levelscore0", DataValue::FromInt(1200)}}},
    };
}

// Where each entry of the contents ends in their binary form: the counts are
// fixed-width, so the form of the contents up to an entry is that long.
std::vector<size_t> entryEnds(const forge::StoreContents& contents)
{
    std::vector<size_t> ends;
    forge::StoreContents partial;
    for (const forge::StoreSection& section : contents) {
        partial.push_back({section.name, {}});
        for (const forge::StoreEntry& entry : section.entries) {
            partial.back().entries.push_back(entry);
            // For the two entries of the small store below this gives 26 and 36: 13 bytes of
            // section header, 13 for the int entry and 10 for the bool.
            ends.push_back(forge::writeStoreBinary(partial).size());
        }
    }
    return ends;
}

}  // namespace

TEST(DataStoreBinary, ASmallStoreHasExactlyTheseBytes)
{
    DataStore store(".", "f");
    store.Set("a", "k", DataValue::FromInt(5));
    store.Set("a", "b", DataValue::FromBool(true));
    // In order: section count, name length and name, entry count, then for each entry its type,
    // key length, key and value. Int is type 1 with a four-byte value, bool type 0 with a single
    // byte. The length 36 must be given, or the string would end at the first zero byte.
    EXPECT_EQ(binaryOf(store), std::string("\1\0\0\0" "\1\0\0\0a" "\2\0\0\0"
                                           "\1\0\0\0" "\1\0\0\0k" "\5\0\0\0"
                                           "\0\0\0\0" "\1\0\0\0b" "\1",
                                           36));
}

TEST(DataStoreBinary, EveryTypeComesBackButLists)
{
    DataStore store(".", "f");
    fill(store, allTypes());
    std::string bytes = binaryOf(store);
    // The list is written like the other types; it is only on reading that it stores nothing.
    EXPECT_EQ(bytes, forge::writeStoreBinary(allTypes()));

    DataStore back(".", "f");
    EXPECT_TRUE(readInto(back, bytes));
    EXPECT_EQ(describeStore(back),
              "player/alive=bool true; player/lives=int -3; player/speed=double 0.333333; "
              "player/name=string \"Pim \"the\" Quick\"; player/data=blob 4; player/empty=blob 0; "
              "game/levelscore0=int 1200");
    // The description shows the double to six digits and the blob only by its size, so both are
    // compared exactly here.
    EXPECT_EQ(back.Get("player", "speed", DataValue()).AsDouble(), 1.0 / 3);
    EXPECT_TRUE(back.Get("player", "data", DataValue()) == store.Get("player", "data", DataValue()));
    EXPECT_EQ(back.Get("player", "empty", DataValue()).AsBlob().data, nullptr);
}

TEST(DataStoreBinary, ReadingMergesIntoWhatTheStoreHolds)
{
    DataStore store(".", "f");
    store.Set("Player", "LIVES", DataValue::FromInt(9));
    store.Set("player", "kept", DataValue::FromInt(1));
    EXPECT_TRUE(readInto(store, forge::writeStoreBinary(allTypes())));
    // "player" and "lives" match "Player" and "LIVES" whatever their case: the value is replaced,
    // while the section and key keep the spelling they were first stored with.
    EXPECT_EQ(store.Get("player", "lives", DataValue()).AsInt(), -3);
    EXPECT_EQ(store.Get("player", "kept", DataValue()).AsInt(), 1);
    EXPECT_EQ(store.Sections().GetAt(0)->name, "Player");
    EXPECT_EQ(store.Sections().GetAt(0)->entries.GetAt(0)->key, "LIVES");
}

TEST(DataStoreBinary, SectionsWithoutEntriesAndListEntriesStoreNothing)
{
    forge::StoreContents contents = {
        {"empty", {}},
        {"s", {{"items", DataValue::FromList(listOf({DataValue::FromInt(1)}))}, {"after", DataValue::FromInt(1)}}},
    };
    DataStore store(".", "f");
    EXPECT_TRUE(readInto(store, forge::writeStoreBinary(contents)));
    // Finding "after" shows that the read stepped over the list's bytes correctly and went on with
    // the next entry.
    EXPECT_EQ(describeStore(store), "s/after=int 1");
}

TEST(DataStoreBinary, EntriesOfTypesAboveFiveStoreNothingAndTheReadGoesOn)
{
    const forge::StoreContents contents = {{"s", {{"a", DataValue::FromInt(1)}, {"d", DataValue::FromInt(4)}}}};
    std::string bytes = forge::writeStoreBinary(contents);
    // The entry count follows the section count, the name length and the one-letter name, at
    // offset 9. The end of "a" is also the start of "d", where the new entries go.
    const size_t entryCountAt = 4 + 4 + 1, d = entryEnds(contents)[0];
    // Two entries of no known type: a type and a key, and no value after them.
    bytes.insert(d, std::string("\6\0\0\0" "\3\0\0\0odd" "\xFF\xFF\xFF\xFF" "\4\0\0\0last", 23));
    // The count must cover the inserted entries too, or the read would end before "d". Changing
    // the low byte is enough to turn 2 into 4.
    bytes[entryCountAt] = 4;
    DataStore store(".", "f");
    EXPECT_TRUE(readInto(store, bytes));
    EXPECT_EQ(describeStore(store), "s/a=int 1; s/d=int 4");
}

TEST(DataStoreBinary, EveryTruncationStopsAfterTheLastWholeEntry)
{
    forge::StoreContents contents = allTypes();
    contents[0].entries.pop_back();  // the list, which stores nothing
    contents.push_back({"tail", {{"t", DataValue::FromString("end")}}});
    std::string bytes = forge::writeStoreBinary(contents);
    std::vector<size_t> ends = entryEnds(contents);
    ASSERT_EQ(ends.back(), bytes.size());

    DataStore whole(".", "f");
    ASSERT_TRUE(readInto(whole, bytes));
    std::vector<std::string> all = describeEntries(whole);
    // One description for each end is what lets a count of ends pick the expected descriptions
    // below; the list would have had an end but no description.
    ASSERT_EQ(all.size(), ends.size());

    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        DataStore store(".", "f");
        // Even a cut exactly between two entries fails, since the counts at the front promise
        // more.
        EXPECT_FALSE(readInto(store, bytes.substr(0, n)));
        size_t complete = 0;
        // Counts the entries that fit wholly in n bytes: with n one below ends[2] that is 2, with
        // n equal to ends[2] it is 3.
        while (complete < ends.size() && ends[complete] <= n)
            ++complete;
        EXPECT_EQ(describeEntries(store), std::vector<std::string>(all.begin(), all.begin() + complete));
    }
}

TEST(DataStoreBinary, ADamagedFieldStopsTheReadAndKeepsWhatCameBefore)
{
    const u8 pair[] = {1, 2};
    forge::StoreContents contents = {{"s",
                                      {{"a", DataValue::FromInt(1)},
                                       {"b", DataValue::FromString("xyz")},
                                       {"c", DataValue::FromBlob(DataBlob::View(pair, 2))},
                                       {"d", DataValue::FromInt(4)}}}};
    const std::string bytes = forge::writeStoreBinary(contents);
    std::vector<size_t> ends = entryEnds(contents);
    const size_t b = ends[0], c = ends[1];  // where entries b and c start
    struct Case {
        const char* what;
        size_t at;
        u32 value;
        size_t kept;
    };
    // An entry starts with four bytes of type, so its key length is at +4; after a one-letter key
    // the value starts at +9. A count that is too large keeps all 4 entries, because the read
    // fails only when it looks for a further one. A bad length loses its own entry and those after
    // it.
    const Case cases[] = {
        {"section count", 0, 0xFFFFFFFF, 4},
        {"section name length", 4, 0xFFFFFFFF, 0},
        {"entry count", 9, 0xFFFFFFFF, 4},
        {"key length", b + 4, 0xFFFFFFFF, 1},
        {"string length", b + 9, 0xFFFFFFFF, 1},
        {"string length past the end", b + 9, 1000, 1},
        {"blob size", c + 9, 0xFFFFFFFF, 2},
        {"blob size past the end", c + 9, 0x7FFFFFFF, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string damaged = bytes;
        for (int i = 0; i < 4; ++i)
            damaged[k.at + i] = static_cast<char>(k.value >> (8 * i));
        DataStore store(".", "f");
        EXPECT_FALSE(readInto(store, damaged));
        EXPECT_EQ(describeEntries(store).size(), k.kept);
    }
}
