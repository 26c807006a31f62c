// Writes high-score tables into the given folder: the built-in one, one with
// a score past 32 bits and a negative one, and one cut short.
#include "frontend/high_score_file.h"
#include "gamedata/data_store.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void save(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_high_scores FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    DataStore table(".", "hscore.log");
    SetDefaultHighScores(table);
    const std::string whole = table.TextForm();
    save(folder / "built_in", whole);
    save(folder / "cut_short", whole.substr(0, whole.size() / 2));
    table.Set(kHighScoreSection, "1", DataValue::FromString("99999999999"));
    table.Set(kHighScoreSection, "2", DataValue::FromString("-42abc"));
    table.Set(kHighScoreNameSection, "3", DataValue::FromString("J\xfcrgen"));
    save(folder / "odd_values", table.TextForm());
    save(folder / "number", "2147483648");
    return 0;
}
