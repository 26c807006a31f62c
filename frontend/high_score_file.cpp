#include "frontend/high_score_file.h"

#include "gamedata/data_store.h"
#include "gamedata/stored_file.h"
#include "platform/log.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

struct DefaultEntry {
    const char* name;
    const char* score;
};

const DefaultEntry kDefaultTable[kHighScoreEntries] = {
    {"Tobbo", "1000000"}, {"Lummo", "500000"}, {"Pim", "350000"}, {"Wumble", "150000"}, {"Zorvik", "50000"},
    {"Tessop", "30000"},  {"Harnip", "20000"}, {"Pludge", "10000"}, {"Fizbet", "5000"},  {"Gorm", "1000"},
};

std::string pathOf(const char* file) { return std::string(kHighScoreFolder) + "\\" + file; }

bool holdsTable(DataStore& table)
{
    return table.FindSection(kHighScoreSection) || table.FindSection(kHighScoreNameSection);
}

// A table holds ten names and ten scores; one cut short ends before them.
void sayMissingEntries(const DataStore& table)
{
    int names = 0, scores = 0;
    for (int rank = 1; rank <= kHighScoreEntries; ++rank) {
        i32 section = -1, entry = -1;
        names += table.Locate(kHighScoreNameSection, std::to_string(rank), section, entry) ? 1 : 0;
        scores += table.Locate(kHighScoreSection, std::to_string(rank), section, entry) ? 1 : 0;
    }
    if (names < kHighScoreEntries || scores < kHighScoreEntries)
        logPrintf("%s is damaged or ends early: it holds %d of the %d names and %d of the %d scores", kHighScoreFile,
                  names, kHighScoreEntries, scores, kHighScoreEntries);
}

}  // namespace

i32 HighScoreOf(const DataStore& table, int rank)
{
    const DataValue none = DataValue::FromString("");
    const DataValue& value = table.Get(kHighScoreSection, std::to_string(rank), none);
    if (value.Type() == DataType::Int)
        return value.AsInt();
    if (value.Type() != DataType::String)
        return 0;
    errno = 0;
    const long number = std::strtol(value.AsString().c_str(), nullptr, 10);
    if (errno == ERANGE || number > INT32_MAX)
        return number < 0 ? INT32_MIN : INT32_MAX;
    return number < INT32_MIN ? INT32_MIN : static_cast<i32>(number);
}

std::string HighScoreNameOf(const DataStore& table, int rank)
{
    return table.Get(kHighScoreNameSection, std::to_string(rank), DataValue::FromString("")).AsString();
}

void SetDefaultHighScores(DataStore& table)
{
    for (int rank = 1; rank <= kHighScoreEntries; ++rank)
        table.Set(kHighScoreNameSection, std::to_string(rank), DataValue::FromString(kDefaultTable[rank - 1].name));
    for (int rank = 1; rank <= kHighScoreEntries; ++rank)
        table.Set(kHighScoreSection, std::to_string(rank), DataValue::FromString(kDefaultTable[rank - 1].score));
}

HighScoreFile LoadHighScoreTable(DataStore& table)
{
    table.SetDir(kHighScoreFolder);
    table.SetFile(kHighScoreFile);
    table.Clear();
    std::string bytes;
    std::string why;
    switch (readStoredFile(pathOf(kHighScoreFile), bytes, &why)) {
    case StoredRead::Missing:
        SetDefaultHighScores(table);
        return HighScoreFile::Missing;
    case StoredRead::Unreadable:
        logPrintf("Warning: %s cannot be read (%s); the built-in table is shown and the file is left as it is",
                  kHighScoreFile, why.c_str());
        SetDefaultHighScores(table);
        return HighScoreFile::Unreadable;
    case StoredRead::Read:
        break;
    }
    if (!bytes.empty()) {
        table.ParseText(bytes);
        if (holdsTable(table)) {
            sayMissingEntries(table);
            return HighScoreFile::Read;
        }
    }
    logPrintf("%s holds no high-score table; the built-in table is shown", kHighScoreFile);
    table.Clear();
    SetDefaultHighScores(table);
    return HighScoreFile::Damaged;
}

bool SaveHighScoreTable(DataStore& table, HighScoreFile loaded)
{
    if (loaded == HighScoreFile::Unreadable) {
        logPrintf("Warning: the high scores are not saved: %s could not be read and is left as it is", kHighScoreFile);
        return false;
    }
    if (loaded == HighScoreFile::Damaged) {
        std::string bytes;
        const StoredRead damaged = readStoredFile(pathOf(kHighScoreFile), bytes);
        if (damaged == StoredRead::Read && writeStoredFile(pathOf(kDamagedHighScoreFile), bytes)) {
            logPrintf("The damaged %s is kept as %s", kHighScoreFile, kDamagedHighScoreFile);
        } else if (damaged != StoredRead::Missing) {
            logPrintf("Warning: the high scores are not saved: the damaged %s could not be kept and is left as it is",
                      kHighScoreFile);
            return false;
        }
    }
    if (table.SaveText())
        return true;
    logPrintf("Warning: Could not save the high scores to %s", kHighScoreFile);
    return false;
}
