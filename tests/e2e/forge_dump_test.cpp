// forge builds language files, tells the data-store forms apart by content
// and prints every one of these formats.
#include "tests/support/testing.h"

#include <cstdio>
#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// What one forge call left behind. `code` is the raw status from pclose, not the exit code: an
// exit with 1 arrives as 256 on Linux, so compare it with 0 only.
struct ForgeRun {
    int code;
    std::string output;
};

// Runs forge in the test's folder, or in `folder` when one is given.
ForgeRun forge(const std::string& arguments, const std::string& folder = "")
{
    // Error messages are folded into the same pipe, so a failed expectation can print them along
    // with the normal output.
    std::string command = std::string(MW_FORGE_BINARY) + " " + arguments + " 2>&1";
    if (!folder.empty())
        command = "cd '" + folder + "' && " + command;
    FILE* pipe = popen(command.c_str(), "r");
    ForgeRun run{-1, ""};
    char buffer[4096];
    size_t n;
    // Reading goes on to the end of the stream before pclose, so a dump larger than the pipe's
    // buffer cannot block forge or be cut short.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    run.code = pclose(pipe);
    return run;
}

template <size_t N>
std::string bytes(const char (&literal)[N])
{
    // The length comes from the array, less its closing zero, because a plain conversion would
    // stop at the first zero byte: "\0\0\0\0" gives four bytes here, not none.
    return std::string(literal, N - 1);
}

}  // namespace

TEST(ForgeDump, PrintsDataStoresLanguageStringsAndMacros)
{
    TempDir folder;
    std::string list;
    for (int i = 0; i < 328; ++i)
        list += "text " + std::to_string(i) + "\n";
    writeFile(folder / "english.txt", list);
    ForgeRun built = forge("language '" + (folder / "english.txt").string() + "' '" + (folder / "ENGLISH.Q7S").string() + "'");
    ASSERT_EQ(built.code, 0) << built.output;

    // Numbers are four bytes, lowest first: 3 comes before the three letters of "app", 1 before
    // "n", and the final 2 is the value that the dump must show.
    const std::string oneInt = bytes("\3\0\0\0app" "\1\0\0\0" "\1\0\0\0" "\1\0\0\0n" "\2\0\0\0");
    writeFile(folder / "savegame.log", "// index\r\nsection app\r\n\r\nstring Game1 \"Mine\"\r\n\r\n");
    writeFile(folder / "savegame.1", bytes("\1\0\0\0") + oneInt);
    // The leading count promises two sections and only one follows. The dump must still print that
    // one, yet report failure.
    writeFile(folder / "damaged.1", bytes("\2\0\0\0") + oneInt);
    writeFile(folder / "empty.store", bytes("\0\0\0\0"));
    // A comment longer than the bytes that tell the other formats apart.
    writeFile(folder / "levdata.ini", "// Posters, oskars and film cans of every level, world by world, for the scoreboards\r\n"
                                      "section elevel0\r\nint Posters 1\r\n");
    // The last two bytes, 0x01 and 0x09, read lowest first make 9 * 256 + 1 = 2305, and 0xc9 is
    // 201; both are looked for below.
    writeFile(folder / "LEVEL1.Q7M", "13  " + std::string(32, '\0') +
                                         bytes("\0\0\0\0" "\0\0\0\0" "\1\0\0\0" "\xc9\0\0\0" "\1\0\0\0" "\x01\x09"));

    struct Case {
        const char* file;
        std::vector<const char*> shown;
        // Whether forge must exit with 0.
        bool complete;
    };
    const Case cases[] = {
        {"savegame.log", {"\"format\": \"data-store-text\"", "\"key\": \"Game1\"", "\"value\": \"Mine\""}, true},
        {"savegame.1", {"\"format\": \"data-store-binary\"", "\"key\": \"n\"", "\"value\": 2"}, true},
        {"damaged.1", {"\"format\": \"data-store-binary\"", "\"complete\": false", "\"value\": 2"}, false},
        {"empty.store", {"\"format\": \"data-store-binary\"", "\"sections\": []"}, true},
        {"levdata.ini", {"\"format\": \"data-store-text\"", "\"name\": \"elevel0\"", "\"key\": \"Posters\""}, true},
        {"ENGLISH.Q7S", {"\"format\": \"language-strings\"", "\"text 0\"", "\"text 327\""}, true},
        {"LEVEL1.Q7M", {"\"format\": \"input-macro\"", "\"version\": \"13  \"", "201", "2305"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ForgeRun dump = forge("dump '" + (folder / c.file).string() + "'");
        EXPECT_EQ(dump.code == 0, c.complete) << dump.output;
        for (const char* text : c.shown)
            EXPECT_NE(dump.output.find(text), std::string::npos) << text << "\n" << dump.output;
    }

    // A name without a folder is the caller's file, not one of the game's.
    ForgeRun relative = forge("dump savegame.log", folder.path().string());
    EXPECT_EQ(relative.code, 0) << relative.output;
    EXPECT_NE(relative.output.find("\"value\": \"Mine\""), std::string::npos) << relative.output;
}
