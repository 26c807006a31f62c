/*
 * Tests how the language is chosen, how its string file is read and what happens when the file is
 * bad. Fake settings functions replace the real store and share the global fake, which the fixture
 * resets before each of its tests. Choosing is tested in process; loading runs in a child, because
 * a fatal error ends the program. File bytes come from the forge writer, and the reader tests cut
 * or patch the bytes of a good file.
 */
#include "engine/language.h"
#include "host/dialog.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/language_file.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using testing_support::runInChild;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// The settings store as the language choice sees it.
struct FakeSettings {
    std::optional<i32> general;      // "General"/"Language"
    const char* machine = nullptr;   // the machine-wide "Language" text
    // Grows only for General/Language, so an empty list shows that the choice was not saved again.
    std::vector<i32> written;
} fake;

i32 fakeReadInt(const char* section, const char* name, i32 defaultValue)
{
    bool ours = std::strcmp(section, "General") == 0 && std::strcmp(name, "Language") == 0;
    return ours && fake.general ? *fake.general : defaultValue;
}

const char* fakeReadString(const char* section, const char* name)
{
    bool ours = std::strcmp(section, "HKEY_LOCAL_MACHINE:") == 0 && std::strcmp(name, "Language") == 0;
    return ours ? fake.machine : nullptr;
}

void fakeWriteInt(const char* section, const char* name, i32 value)
{
    if (std::strcmp(section, "General") == 0 && std::strcmp(name, "Language") == 0)
        fake.written.push_back(value);
}

// String i is the language name and i, as in "GERMAN 5", so a test can tell both the file and the
// position. A smaller count makes a well-formed file that the loader must refuse.
std::vector<std::string> stringsOf(const std::string& language, size_t count = LanguageStringCount)
{
    std::vector<std::string> strings;
    for (size_t i = 0; i < count; ++i)
        strings.push_back(language + " " + std::to_string(i));
    return strings;
}

std::string fileOf(const std::string& language) { return forge::writeLanguageFile(stringsOf(language)); }

void putU32(std::string& bytes, size_t at, u32 value)
{
    // Low byte first: 329, or 0x149, is stored as 49 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

class Language : public ::testing::Test {
protected:
    void SetUp() override
    {
        languageSettings = {fakeReadInt, fakeReadString, fakeWriteInt};
        fake = FakeSettings{};
    }

    // Runs body in a child whose program folder holds the given language
    // files; fatal errors print their text.
    testing_support::ChildResult inFolderWith(std::initializer_list<std::pair<const char*, std::string>> files,
                                              const std::function<int()>& body)
    {
        for (const auto& [name, bytes] : files)
            writeFile(program / name, bytes);
        return runInChild([&] {
            // The dialog's text goes to the child's output, where the test looks for it, and the
            // sink answers with closeResult so that nobody has to close a dialog.
            host::setDialogSink([](const host::DialogRequest& request) {
                std::fprintf(stderr, "%s\n", request.text.c_str());
                return request.closeResult;
            });
            return body();
        });
    }

    // Constructed before SetUp runs, so it holds the real settings functions and puts them back
    // afterwards. The folders come before the environment variables that take their paths, and so
    // outlive them.
    testing_support::ScopedOverride<LanguageSettings> keep{languageSettings};
    TempDir program;
    TempDir data;
    ScopedEnv homeEnv{"MIRTHWICK_HOME", program.path().string()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", data.path().string()};
};

}  // namespace

TEST_F(Language, ChoiceComesFromTheSavedIndexThenTheMachineText)
{
    struct Case {
        std::optional<i32> general;
        const char* machine;
        i32 chosen;
    };
    // A saved 0 is a real choice and wins over "french"; -1 and 6 fall through to the text. The
    // text is matched whatever its case, and one that names no language gives 0.
    const Case cases[] = {
        {std::nullopt, nullptr, 0},
        {std::nullopt, "german", 1},
        {std::nullopt, "ItAlIaN", 5},
        {std::nullopt, "Klingon", 0},
        {std::nullopt, "", 0},
        {std::nullopt, "ENGLISH ", 0},
        {3, "GERMAN", 3},
        {0, "french", 0},
        {-1, "dutch", 2},
        {6, "dutch", 2},   // a saved index that names no language counts as unset
        {-7, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine ? c.machine : "(none)");
        fake.general = c.general;
        fake.machine = c.machine;
        EXPECT_EQ(ChooseLanguage(), c.chosen);
    }
}

TEST_F(Language, AGivenIndexLoadsThatFileAndBecomesTheSavedChoice)
{
    // The body's exit code names the step that failed, since an expectation made in the child
    // would not reach the parent's test result.
    auto result = inFolderWith({{"SPANISH.Q7S", fileOf("SPANISH")}, {"ENGLISH.Q7S", fileOf("ENGLISH")}}, [] {
        LoadLanguage(3);
        if (CurrentLanguage != 3 || std::strcmp(LanguageStrings[0], "SPANISH 0") != 0 ||
            std::strcmp(LanguageStrings[327], "SPANISH 327") != 0)
            return 1;
        if (fake.written != std::vector<i32>{3})
            return 2;
        LoadLanguage(0);
        if (CurrentLanguage != 0 || std::strcmp(LanguageStrings[113], "ENGLISH 113") != 0)
            return 3;
        FreeLanguage();
        return std::strcmp(LanguageStrings[113], "") == 0 ? 0 : 4;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(Language, TheSavedChoiceLoadsWithoutBeingWrittenAgain)
{
    fake.machine = "german";
    auto result = inFolderWith({{"GERMAN.Q7S", fileOf("GERMAN")}}, [] {
        // -1 asks for the saved choice; with no index saved, the machine text decides.
        LoadLanguage(-1);
        bool ok = CurrentLanguage == 1 && std::strcmp(LanguageStrings[5], "GERMAN 5") == 0 && fake.written.empty();
        return ok ? 0 : 1;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(Language, AMissingOrWrongFileStopsTheProgram)
{
    auto missing = inFolderWith({}, [] {
        // The return below is reached only if LoadLanguage comes back, so a nonzero exit code
        // shows that it stopped the program.
        LoadLanguage(0);
        return 0;
    });
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("Could not load Language file \"ENGLISH.Q7S\""), std::string::npos)
        << missing.output;

    auto wrongCount = inFolderWith({{"ENGLISH.Q7S", forge::writeLanguageFile(stringsOf("E", 327))}}, [] {
        LoadLanguage(0);
        return 0;
    });
    EXPECT_NE(wrongCount.exitCode, 0);
    EXPECT_NE(wrongCount.output.find(
                  "Invalid Language Version in file \"ENGLISH.Q7S\", found 327 strings, expecting 328 strings"),
              std::string::npos)
        << wrongCount.output;
}

TEST(LanguageFile, DamagedFilesAreRefusedWithTheirReason)
{
    const std::string good = fileOf("E");
    // The file is the string count, the text block's size, the text from byte 8, then 328 offsets
    // of 4 bytes. The text block is thus offsetsAt - 8 bytes long.
    const size_t offsetsAt = good.size() - 4 * LanguageStringCount;
    const std::string pastEnd = "Fatal Error in fileRead on file \"E.Q7S\", error: Input past end of file";
    auto patched = [&](size_t at, u32 value) {
        std::string bytes = good;
        putU32(bytes, at, value);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // An offset equal to the block's size is already outside, since the last valid one is size -
    // 1. With 0xFFFFFFFF as the text size, a 32-bit sum of 8 and the size would wrap to 7 and seem
    // to fit.
    const Case cases[] = {
        {"good", good, ""},
        {"empty", "", pastEnd},
        {"count only", good.substr(0, 4), pastEnd},
        {"no offsets", good.substr(0, offsetsAt), pastEnd},
        {"last offset cut", good.substr(0, good.size() - 1), pastEnd},
        {"wrong count", patched(0, 329),
         "Invalid Language Version in file \"E.Q7S\", found 329 strings, expecting 328 strings"},
        {"huge text block", patched(4, 0xFFFFFFFF), pastEnd},
        {"offset at the block's end", patched(offsetsAt + 4 * 7, static_cast<u32>(offsetsAt - 8)),
         "Invalid Language file \"E.Q7S\": string 7 starts at " + std::to_string(offsetsAt - 8) +
             ", outside its text block of " + std::to_string(offsetsAt - 8) + " bytes"},
        {"offset far out", patched(offsetsAt, 0xFFFFFFFF),
         "Invalid Language file \"E.Q7S\": string 0 starts at 4294967295, outside its text block of " +
             std::to_string(offsetsAt - 8) + " bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageFile file;
        EXPECT_EQ(ReadLanguageFile(reinterpret_cast<const u8*>(c.bytes.data()), c.bytes.size(), "E.Q7S", file),
                  c.error);
    }
}

TEST(LanguageFile, ALastStringWithoutItsZeroStillEnds)
{
    std::string bytes = fileOf("E");
    const size_t offsetsAt = bytes.size() - 4 * LanguageStringCount;
    bytes.erase(offsetsAt - 1, 1);            // the last string's zero
    // One less than the offsetsAt - 8 the writer stored, to match the erased byte. The offsets
    // count from the start of the text, so they stay right.
    putU32(bytes, 4, static_cast<u32>(offsetsAt - 9));
    LanguageFile file;
    ASSERT_EQ(ReadLanguageFile(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), "E.Q7S", file), "");
    // EXPECT_STREQ reads up to a zero, so the reader must have put one after the block.
    EXPECT_STREQ(file.text.data() + file.offsets[327], "E 327");
    EXPECT_STREQ(file.text.data() + file.offsets[0], "E 0");
}
