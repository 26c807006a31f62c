// The high-score table's values on arbitrary text: read as the table's file,
// every entry gives a score and a name without a fault; taken as one entry's
// score, the text gives the number its leading digits say, kept within 32
// bits, and leaves the other entries as they were.
#include "frontend/high_score_file.h"
#include "gamedata/data_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// What a score's text means: strtol's leading number, kept within 32 bits.
i32 expectedScore(const std::string& text)
{
    errno = 0;
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return number < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<i32>(std::clamp<long>(number, INT32_MIN, INT32_MAX));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataStore table(".", "hscore.log");
    table.ParseText(text);
    const DataValue none = DataValue::FromString("");
    for (int rank = 1; rank <= kHighScoreEntries; ++rank) {
        const DataValue& value = table.Get(kHighScoreSection, std::to_string(rank), none);
        const i32 score = HighScoreOf(table, rank);
        if (value.Type() == DataType::String)
            check(score == expectedScore(value.AsString()));
        check(HighScoreNameOf(table, rank).size() <= text.size());
    }

    DataStore one(".", "hscore.log");
    SetDefaultHighScores(one);
    const std::string score = text.substr(0, text.find('\0'));
    one.Set(kHighScoreSection, "3", DataValue::FromString(score));
    check(HighScoreOf(one, 3) == expectedScore(score));
    check(HighScoreOf(one, 2) == 500000);
    return 0;
}
