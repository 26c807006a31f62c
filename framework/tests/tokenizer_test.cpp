/*
 * Checks how the tokenizer cuts text into words, quoted strings and operators while counting
 * lines, and how it reads numbers and hands a file back. Most tests run over text in memory and
 * call ReadToken until it returns false. The line count is part of the contract, because reports
 * about bad numbers quote it.
 */
#include "framework/file.h"
#include "framework/tokenizer.h"
#include "framework/tests/framework_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::ReportKeeper;

// A tokenizer over text in memory.
struct Text {
    // Declared before file and tokenizer, so it is destroyed after both of them.
    std::string bytes;
    CMemFile file;
    KGTokenizer tokenizer;
    explicit Text(std::string text) : bytes(std::move(text))
    {
        file.Attach(reinterpret_cast<u8*>(bytes.data()), bytes.size());
        tokenizer.Attach(file);
    }
    // Stops at the first read that fails. An empty quoted token fails in the same way as the end
    // of the text, so whatever follows it is not collected.
    std::vector<std::string> all()
    {
        std::vector<std::string> tokens;
        std::string t;
        while (tokenizer.ReadToken(t))
            tokens.push_back(t);
        return tokens;
    }
};

// Puts the global manager back after each test, so that one installed during a test does not carry
// over to the next.
class Tokenizer : public ::testing::Test {
protected:
    KGManager* saved_ = theKGManager;
    ~Tokenizer() override { theKGManager = saved_; }
};

TEST_F(Tokenizer, SplitsQuotesCommentsAndOperators)
{
    Text text("a=b \"c d\" //x\ne");
    EXPECT_EQ(text.all(), (std::vector<std::string>{"a", "=", "b", "c d", "e"}));
    EXPECT_EQ(text.tokenizer.Line(), 2u);
    EXPECT_TRUE(text.tokenizer.AtEnd());

    const struct {
        const char* text;
        std::vector<std::string> tokens;
        u32 lines;
    } cases[] = {
        {"one,two\tthree", {"one", "two", "three"}, 1},
        {"x+1 +y", {"x", "+", "1", "+", "y"}, 1},
        {"a\r\nb", {"a", "b"}, 2},                    // CR LF ends one line
        {"a\r\rb\n\nc", {"a", "b", "c"}, 5},          // CR and LF alone each end one
        {"a/b", {"ab"}, 1},                           // a single slash is dropped
        {"\"in , quotes\" out", {"in , quotes", "out"}, 1},
        {"ab\"cd\"ef", {"abcd", "ef"}, 1},            // a closing quote ends the token
        {"// only a comment\n  ", {}, 2},
        {"\"\" after", {}, 1},                        // an empty quoted token reads as the end
    };
    for (const auto& c : cases) {
        Text t(c.text);
        EXPECT_EQ(t.all(), c.tokens) << c.text;
        EXPECT_EQ(t.tokenizer.Line(), c.lines) << c.text;
    }
}

TEST_F(Tokenizer, TheLineCountNamesTheLineOfTheLastToken)
{
    Text text("first\r\nsecond\n\nthird");
    std::string t;
    for (u32 line : {1u, 2u, 4u}) {
        ASSERT_TRUE(text.tokenizer.ReadToken(t));
        EXPECT_EQ(text.tokenizer.Line(), line) << t;
    }
}

TEST_F(Tokenizer, LongTokensAreCutAndTheTextReadsOn)
{
    Text text(std::string(600, 'x') + " next");
    std::string t;
    ASSERT_TRUE(text.tokenizer.ReadToken(t));
    // The x's beyond the limit are thrown away and not returned as a second token, so the next
    // read gives "next".
    EXPECT_EQ(t, std::string(KGTokenizer::kMaxToken, 'x'));
    ASSERT_TRUE(text.tokenizer.ReadToken(t));
    EXPECT_EQ(t, "next");

    EXPECT_TRUE(text.tokenizer.AtEnd());
    // Tokens pushed back come out last in, first out.
    text.tokenizer.PushBack("second");
    text.tokenizer.PushBack("first");
    EXPECT_FALSE(text.tokenizer.AtEnd());  // a token pushed back at the end is still read
    ASSERT_TRUE(text.tokenizer.ReadToken(t));
    EXPECT_EQ(t, "first");
    ASSERT_TRUE(text.tokenizer.ReadToken(t));
    EXPECT_EQ(t, "second");
    EXPECT_FALSE(text.tokenizer.ReadToken(t));
}

// The value comes from the digits before the first bad character, while every bad character in the
// token is reported: "1ab" gives 1 and two reports. A leading minus is accepted, a number too
// large stops at INT32_MAX, and an empty text gives 0 without a report.
TEST_F(Tokenizer, NumbersReportEveryCharacterThatIsNoDigit)
{
    ReportKeeper reports;
    const struct {
        const char* token;
        i32 value;
        size_t reports;
    } cases[] = {{"12x", 12, 1}, {"-7", -7, 0}, {"1ab", 1, 2}, {"abc", 0, 3}, {"99999999999", INT32_MAX, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        // The keeper serves all cases, so the reports of the one before have to go first.
        reports.reports.clear();
        Text text(std::string("\n") + c.token);
        EXPECT_EQ(text.tokenizer.ReadNumber(), c.value) << c.token;
        ASSERT_EQ(reports.reports.size(), c.reports) << c.token;
        if (c.reports) {
            EXPECT_EQ(reports.reports[0], std::string("Line 2:  Expecting number, found [") + c.token + "].\n");
        }
    }
}

TEST_F(Tokenizer, LeavesAnAttachedFileWhereReadingStopped)
{
    std::string bytes = "skip first second";
    CMemFile file(reinterpret_cast<u8*>(bytes.data()), bytes.size());
    // The tokenizer starts at the file's current position, so "skip " is never read.
    file.SeekTo(5, CFile::Begin);
    KGTokenizer tokenizer;
    tokenizer.Attach(file);
    std::string t;
    ASSERT_TRUE(tokenizer.ReadToken(t));
    EXPECT_EQ(t, "first");
    tokenizer.Close();
    // "first" takes bytes 5 to 9 and the space that ended it is byte 10, so the file is left at
    // 11, the start of "second".
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(tokenizer.Open("/no/such/file.txt"), -1);
}

}  // namespace
