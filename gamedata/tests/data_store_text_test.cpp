/*
 * Pins down the text form of a store in both directions. Stores built with Set are written and
 * compared byte for byte, also against the separate writer in the forge tools, and hand-written or
 * damaged text is parsed and compared through describeStore. TextProblem is checked beside the
 * contents, since parsing keeps what it can and reports damage separately.
 */
#include "gamedata/data_store.h"
#include "gamedata/tests/describe_store.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/data_store_file.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// An initializer_list gives const access to its items, so they are copied into the list and the
// caller's values stay usable.
ValueList listOf(std::initializer_list<DataValue> items)
{
    ValueList list;
    for (const DataValue& item : items)
        list.Append(item);
    return list;
}

DataValue list(std::initializer_list<DataValue> items) { return DataValue::FromList(listOf(items)); }

// Parses into a fresh store and describes the result. The folder and file names play no part,
// because ParseText takes its input from the argument.
std::string parsed(std::string_view text)
{
    DataStore store(".", "f");
    store.ParseText(text);
    return describeStore(store);
}

}  // namespace

TEST(DataStoreText, ASmallStoreIsWrittenExactly)
{
    testing_support::TempDir folder;
    DataStore store(folder.path().string(), "savegame.log");
    store.Set("app", "lastSavedSlot", DataValue::FromInt(3));
    store.Set("app", "Game3", DataValue::FromString("My game"));
    store.Set("high scores", "sound", DataValue::FromBool(true));
    store.Set("high scores", "volume", DataValue::FromDouble(2.5));
    store.Set("high scores", "best", list({DataValue::FromInt(1), DataValue::FromInt(2), DataValue::FromInt(3)}));
    // Text has no form for blobs, so this entry is missing from the expected text below, without
    // any trace.
    store.Set("high scores", "data", DataValue::FromBlob(DataBlob::View("ab", 2)));
    // A double quote ends a quoted word, so quotes inside a string are written as single ones.
    // This change is lasting: reading back gives 'Ace'.
    store.Set("high scores", "name", DataValue::FromString("Pim \"Ace\""));
    // An empty key has to be written as a pair of quotes, or the 7 would be read as the key.
    store.Set("high scores", "", DataValue::FromInt(7));
    const std::string expected =
        "section app\r\n"
        "\r\nint lastSavedSlot 3"
        "\r\nstring Game3 \"My game\""
        "\r\n\r\n"
        "section \"high scores\"\r\n"
        "\r\nbool sound true"
        "\r\ndouble volume 2.500000"
        "\r\nlist best int { 1 2 3 }"
        "\r\nstring name \"Pim 'Ace'\""
        "\r\nint \"\" 7"
        "\r\n\r\n";
    EXPECT_EQ(store.TextForm(), expected);
    ASSERT_TRUE(store.SaveText());
    EXPECT_EQ(testing_support::readFile(folder / "savegame.log"), expected);
    // The forge writer must agree with the store's own writer to the byte, so that files from
    // either can stand for the other.
    EXPECT_EQ(forge::writeStoreText(forge::storeContents(store)), expected);
}

TEST(DataStoreText, ListFormsAndHowTheyReadBack)
{
    // The text field is what follows "list l " in the written form, and readBack is what
    // describeValue makes of it after parsing.
    struct Case {
        DataValue value;
        const char* text;
        const char* readBack;
    };
    // Items of one type are written with the type once before the brace, as in int { 1 2 3 }.
    // Mixed items carry a type each, as in { int 1 bool true }. An empty list is written as an int
    // list. Blobs are left out before the form is chosen: a blob and the int 4 give int { 4 },
    // which reads back as a single item.
    const Case cases[] = {
        {list({}), "int { }", "list []"},
        {list({DataValue::FromInt(1), DataValue::FromInt(2), DataValue::FromInt(3)}), "int { 1 2 3 }",
         "list [int 1, int 2, int 3]"},
        {list({DataValue::FromInt(1), DataValue::FromBool(true)}), "{ int 1 bool true }", "list [int 1, bool true]"},
        {list({list({DataValue::FromInt(1), DataValue::FromInt(2)}), list({DataValue::FromInt(3)})}),
         "list { int { 1 2 } int { 3 } }", "list [list [int 1, int 2], list [int 3]]"},
        {list({DataValue::FromInt(1), list({})}), "{ int 1 list int { } }", "list [int 1, list []]"},
        {list({DataValue::FromDouble(0.5), DataValue::FromString("x y")}), "{ double 0.500000 string \"x y\" }",
         "list [double 0.5, string \"x y\"]"},
        {list({DataValue::FromString("a"), DataValue::FromString("}")}), "{ string \"a\" string \"}\" }",
         "list [string \"a\", string \"}\"]"},
        {list({DataValue::FromBlob(DataBlob::View("z", 1)), DataValue::FromInt(4)}), "int { 4 }", "list [int 4]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DataStore store(".", "f");
        store.Set("s", "l", c.value);
        std::string text = store.TextForm();
        EXPECT_EQ(text, "section s\r\n\r\nlist l " + std::string(c.text) + "\r\n\r\n");
        EXPECT_EQ(parsed(text), "s/l=" + std::string(c.readBack));
    }
}

// What odd input stores, and the first sign of damage it shows: a file the
// writer wrote shows none.
TEST(DataStoreText, OddInputsReadWhatTheyCanAndSayWhatLooksDamaged)
{
    // An empty problem means that the parser saw no damage, even where a value was odd.
    struct Case {
        std::string text;
        const char* stored;
        const char* problem;
    };
    // Type words and "section" match in any case, but of the bool values only lower-case "true"
    // counts. Ints follow C notation: 010 gives 8, 0x10 gives 16, 12abc gives 12, and 4294967295
    // wraps to -1. Two slashes open a comment only at the start of a word, so "5//c" is the number
    // 5 and the entry after it is still read. The text with a zero byte needs its length of 15
    // spelled out, since a plain literal would end after 7.
    const Case cases[] = {
        {"INT a 5\r\nSection S\r\nint b 1", "/a=int 5; S/b=int 1", ""},
        {"bool b TRUE bool c true bool d 1", "/b=bool false; /c=bool true; /d=bool false", ""},
        {"int a 010 int b 0x10 int c x int d -12 int e +7 int f 4294967295 int g 12abc",
         "/a=int 8; /b=int 16; /c=int 0; /d=int -12; /e=int 7; /f=int -1; /g=int 12", ""},
        {"double a 1.5 double b x double c -2e3", "/a=double 1.5; /b=double 0; /c=double -2000", ""},
        {"string s \"a b // c\" string t a string u \"\"", "/s=string \"a b // c\"; /t=string \"a\"; /u=string \"\"", ""},
        {"int a 5 // c int b 6\nint c 7", "/a=int 5; /c=int 7", ""},
        {"int a 5//c int b 6", "/a=int 5; /b=int 6", ""},
        {"list l int { 1 2 }", "/l=list [int 1, int 2]", ""},
        {"list l { int 1 string x }", "/l=list [int 1, string \"x\"]", ""},
        {"list l x int a 1", "/l=list []; /a=int 1", "holds a list of no type \"x\""},
        {"list l list { int { 1 } bool { true } }", "/l=list [list [int 1], list [bool true]]", ""},
        {"list l int { 1 2", "/l=list [int 1, int 2]", "ends inside a list"},
        {"list l { int 1 string", "/l=list [int 1]", "ends inside a list"},
        {"list l { foo 1 int 2 }", "/l=list [int 2]", "holds a list item of no type \"foo\""},
        {"list l", "", "ends inside an entry"},
        {"// only a comment\r\n,,, \t\r\n// another", "", ""},
        {"string s \"to the end, unterminated", "/s=string \"to the end, unterminated\"", "ends inside a quoted word"},
        {std::string("int a 1\0int b 2", 15), "/a=int 1", "holds a zero byte after 7 bytes, where it is cut"},
        {"float f 1.5", "/f=bool false", "holds an entry of no type \"float\""},
        {"\x8f\x01 k v", "/k=bool false", "holds an entry of no type \"??\""},
        {"int a", "", "ends inside an entry"},
        {"section", "", "ends inside an entry"},
        {"section A section B int x 1", "B/x=int 1", ""},
        {"section A int x 1 section B", "A/x=int 1", ""},
        {"int a 1 INT A 2", "/a=int 2", ""},
        {"section S int a 1 section s int b 2", "S/a=int 1; S/b=int 2", ""},
        {"int,a,5\nint\tb\r7", "/a=int 5; /b=int 7", ""},
        {"Section \"two words\" STRING \"key word\" \"v\"", "two words/key word=string \"v\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DataStore store(".", "f");
        store.ParseText(c.text);
        // An unknown type still stores its key, with the value false, whereas an entry that breaks
        // off before its value stores nothing.
        EXPECT_EQ(describeStore(store), c.stored);
        // Only the first problem is kept. Bytes that cannot be printed appear in it as question
        // marks, so the message stays readable in a log.
        EXPECT_EQ(store.TextProblem(), c.problem);
    }
}

TEST(DataStoreText, DeeplyNestedListsAreReadPastAndCutShort)
{
    // The innermost mixed list takes one "}" as its item's value.
    for (auto [level, closers] : {std::pair{" list {", 20000}, std::pair{" { list", 20001}}) {
        SCOPED_TRACE(level);
        // With two levels instead of 20000 the forms would be "list l list { list { } }" and "list
        // l { list { list } } }". The second needs three closers because the first one is used up
        // as a value.
        std::string text = "list l";
        for (int i = 0; i < 20000; ++i)
            text += level;
        for (int i = 0; i < closers; ++i)
            text += " }";
        DataStore store(".", "f");
        store.ParseText(text + " int after 1");
        int depth = 0;
        // Follows the first item of each list downwards and stops at an empty list, where GetAt
        // gives null.
        for (const DataValue* v = &store.Get("", "l", DataValue()); v && v->Type() == DataType::List;
             v = v->AsList().GetAt(0))
            ++depth;
        // The 33 counts the list l itself and the 32 lists kept inside it.
        EXPECT_EQ(depth, 33);
        // Finding this entry shows that the levels too deep to keep were still matched with their
        // closers. Stopping early would have left stray braces before it.
        EXPECT_EQ(store.Get("", "after", DataValue()).AsInt(), 1);

        // What was kept writes and reads back the same.
        DataStore again(".", "f");
        // The limit must hold steady: text written from a list already cut short may not be cut
        // again.
        again.ParseText(store.TextForm());
        EXPECT_EQ(again.TextForm(), store.TextForm());
    }
}

TEST(DataStoreText, EveryTypeComesBackButBlobsWithDoublesToSixDecimals)
{
    DataStore store(".", "f");
    store.Set("", "flag", DataValue::FromBool(true));
    // The lowest int needs care when read, because its digits without the sign are one more than
    // the highest int.
    store.Set("", "low", DataValue::FromInt(INT_MIN));
    store.Set("a,b", "third", DataValue::FromDouble(1.0 / 3));
    store.Set("a,b", "big", DataValue::FromDouble(-1e10));
    // Commas, slashes and line breaks would separate words or open a comment if they stood bare.
    // Inside quotes they survive, and only the double quotes change.
    store.Set("a,b", "two words", DataValue::FromString("x, y // \"z\"\r\nnext"));
    // The key must be quoted, or its two slashes would turn the rest of the line into a comment.
    // The string "}" must not close the list.
    store.Set("a,b", "//key", list({DataValue::FromString("}"), list({DataValue::FromBool(false)})}));
    store.Set("a,b", "blob", DataValue::FromBlob(DataBlob::View("q", 1)));
    store.Set("only blob", "b", DataValue::FromBlob(DataBlob::View("q", 1)));

    std::string text = store.TextForm();
    // A section holding nothing but a blob still gets its header, though describeStore shows
    // nothing for it because it has no readable entries.
    EXPECT_NE(text.find("section \"only blob\"\r\n\r\n\r\n"), std::string::npos);
    EXPECT_EQ(forge::writeStoreText(forge::storeContents(store)), text);
    EXPECT_EQ(parsed(text),
              "/flag=bool true; /low=int -2147483648; a,b/third=double 0.333333; a,b/big=double -1e+10; "
              "a,b/two words=string \"x, y // 'z'\r\nnext\"; "
              "a,b///key=list [string \"}\", list [bool false]]");
    DataStore read(".", "f");
    read.ParseText(text);
    EXPECT_EQ(read.TextProblem(), "");
}

TEST(DataStoreText, AFileOfOnlyCommentsReadsAndStoresNothing)
{
    testing_support::TempDir folder;
    testing_support::writeFile(folder / "levdata.ini", "// nothing here\r\n\r\n");
    DataStore store(folder.path().string(), "levdata.ini");
    // Loading counts as a success because the file has contents, even if they are all comments. A
    // file of zero bytes fails instead.
    EXPECT_TRUE(store.LoadText(true));
    EXPECT_EQ(store.Sections().Count(), 0);
}
