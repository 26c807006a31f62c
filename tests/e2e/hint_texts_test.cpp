// The sample world's hints as a player meets them: each fits the view it is
// shown in, also the quarter of the screen of a game for four, and the first
// deck says what to do on its spring before the player steps onto it.
#include "tests/e2e/game_run.h"
#include "tests/e2e/x_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDoesNotFit = "does not fit its view";

// The levels whose signs or pickups show a message.
const char* const kLevelsWithHints[] = {"EBridgeA", "EBridgeB", "EDeckT",  "EDiningA", "EDiningB", "EDiningN",
                                        "EDiningX", "EIceA",    "EIceC",   "EIceZ",    "ESetsA",   "ESetsB",
                                        "ESetsC",   "ESetsD",   "ESpaceA", "ESpaceB"};

// Every level's hints are measured when it starts, against the view they are
// shown in: none is logged as too wide in a quarter of the screen.
TEST(HintTexts, EveryHintFitsTheViewOfAGameForFour)
{
    std::vector<std::future<e2e::GameRun>> runs;
    for (const char* level : kLevelsWithHints)
        runs.push_back(std::async(std::launch::async, [level] {
            return e2e::playLevel(fs::absolute("game"), level, "after ***gameloop started***\n500 quit\n",
                                  {.arguments = {"-PLAYER", "4"}});
        }));
    int played = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(kLevelsWithHints[i]);
        const e2e::GameRun run = runs[i].get();
        // Some rooms have starts for fewer players; those end at once.
        if (run.result.output.find("No Start positions found!") != std::string::npos)
            continue;
        ++played;
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        EXPECT_NE(run.log.find("***gameloop started***"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find(kDoesNotFit), std::string::npos) << run.log;
    }
    EXPECT_GE(played, 1);
}

// The number after `key` at or after `from` in the text; -1 when absent.
int numberAfter(const std::string& text, const std::string& key, size_t from)
{
    const size_t at = text.find(key, from);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

// On the first deck the sign that stands before the first spring says to
// jump, in each of the three difficulties' levels.
TEST(HintTexts, TheFirstDecksSpringHasAHintToJumpBeforeIt)
{
    for (const char* level : {"EBridgeA", "MBridgeA", "HBridgeA"}) {
        SCOPED_TRACE(level);
        // The dump with the blanks that begin its lines left out.
        std::string dump;
        const std::string printed =
            e2e::output(std::string(MW_FORGE_BINARY) + " dump " + (fs::absolute("game") / level).string() + ".lvl");
        for (size_t i = 0; i < printed.size(); ++i) {
            if (printed[i] != '\n') {
                dump += printed[i];
                continue;
            }
            while (i + 1 < printed.size() && printed[i + 1] == ' ')
                ++i;
        }
        struct Place {
            int x, y, message;
        };
        std::vector<Place> springs, signs;
        for (const char* base : {"\"base\": \"Events\\\\Spring\"", "\"base\": \"Events\\\\Sign\""}) {
            for (size_t at = dump.find(base); at != std::string::npos; at = dump.find(base, at + 1)) {
                const size_t record = dump.rfind("{\"x\": ", at);
                ASSERT_NE(record, std::string::npos);
                Place place{numberAfter(dump, "\"x\": ", record), numberAfter(dump, "\"y\": ", record), -1};
                const size_t key = dump.find("\"key\": 222,", at);
                if (key != std::string::npos && key < dump.find("{\"x\": ", at))
                    place.message = numberAfter(dump, "\"value\": ", key);
                (std::string(base).find("Spring") != std::string::npos ? springs : signs).push_back(place);
            }
        }
        ASSERT_FALSE(springs.empty()) << dump.substr(0, 2000);
        const Place* spring = &springs.front();
        for (const Place& p : springs)
            if (p.x < spring->x)
                spring = &p;
        // The nearest sign on the spring's row, left of it and a few steps away.
        const Place* before = nullptr;
        for (const Place& sign : signs)
            if (sign.y == spring->y && sign.x < spring->x && (!before || sign.x > before->x))
                before = &sign;
        ASSERT_NE(before, nullptr);
        EXPECT_LE(spring->x - before->x, 4);
        ASSERT_GE(before->message, 0);
        // The level's messages, in order: the sign's is its number.
        size_t at = dump.find("\"messages\": [");
        ASSERT_NE(at, std::string::npos);
        std::vector<std::string> texts;
        for (at = dump.find('"', at + 13); at != std::string::npos && at < dump.find(']', at);
             at = dump.find('"', dump.find('"', at + 1) + 1))
            texts.push_back(dump.substr(at + 1, dump.find('"', at + 1) - at - 1));
        ASSERT_GT(texts.size(), size_t(before->message));
        EXPECT_NE(texts[before->message].find("jump"), std::string::npos) << texts[before->message];
    }
}


// The messages of a dumped level, in order, with JSON's escapes undone.
std::vector<std::string> messagesOf(const std::string& dump)
{
    std::vector<std::string> texts;
    size_t at = dump.find("\"messages\": [");
    if (at == std::string::npos)
        return texts;
    const size_t end = dump.find(']', at);
    for (at = dump.find('"', at + 13); at != std::string::npos && at < end;) {
        std::string text;
        size_t i = at + 1;
        for (; i < dump.size() && dump[i] != '"'; ++i) {
            if (dump[i] == '\\' && i + 1 < dump.size())
                ++i;
            text += dump[i];
        }
        texts.push_back(text);
        at = dump.find('"', i + 1);
    }
    return texts;
}

// Every character that a sign or a pickup says in any level draws a glyph of
// the heads-up display's font: no character of a message shows as a gap.
TEST(HintTexts, EveryCharacterOfEveryMessageHasAGlyph)
{
    // Whether each frame of the font (character 32 + i) has a pixel that is drawn.
    const std::string font = e2e::output(std::string(MW_FORGE_BINARY) + " dump " +
                                         (fs::absolute("game") / "font18.res").string());
    std::vector<bool> drawn;
    const std::string pixels = "\"pixels\": [";
    for (size_t at = font.find(pixels); at != std::string::npos; at = font.find(pixels, at + 1)) {
        const std::string rows = font.substr(at, font.find("\"mask\"", at) - at);
        bool any = false;
        for (size_t n = rows.find_first_of("-0123456789"); n != std::string::npos && !any;
             n = rows.find_first_of("-0123456789", rows.find_first_not_of("-0123456789", n)))
            any = std::atoi(rows.c_str() + n) != -1;
        drawn.push_back(any);
    }
    ASSERT_GE(drawn.size(), size_t('Z' - 32 + 1)) << font.substr(0, 2000);

    int messages = 0;
    for (const auto& entry : fs::directory_iterator(fs::absolute("game"))) {
        if (entry.path().extension() != ".lvl")
            continue;
        const std::string dump = e2e::output(std::string(MW_FORGE_BINARY) + " dump " + entry.path().string());
        for (const std::string& text : messagesOf(dump)) {
            ++messages;
            for (char c : text) {
                if (c == ' ' || c == '|')
                    continue;
                const size_t glyph = static_cast<unsigned char>(c) - 32u;
                EXPECT_TRUE(glyph < drawn.size() && drawn[glyph])
                    << entry.path().filename() << ": '" << c << "' in \"" << text << "\"";
            }
        }
    }
    EXPECT_GT(messages, 0);
}

}  // namespace
