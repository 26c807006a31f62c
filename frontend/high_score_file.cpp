/*
 * Reads, checks and writes the high-score table, which a DataStore holds as two sections, names
 * and scores, keyed by the rank as text. LoadHighScoreTable fills the store from the file or from
 * the built-in table and returns how the reading went. The caller has to keep that result for
 * SaveHighScoreTable, which refuses to write over an unreadable file and has a damaged one copied
 * aside first.
 */
#include "frontend/high_score_file.h"

#include "gamedata/data_store.h"
#include "gamedata/stored_file.h"
#include "host/paths.h"
#include "platform/log.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

struct DefaultEntry {
    const char* name;
    const char* score;
};

// Listed best first, because the index plus one becomes the rank: 1000000 is rank 1 and 1000 is
// rank 10.
const DefaultEntry kDefaultTable[kHighScoreEntries] = {
    {"Tobbo", "1000000"}, {"Lummo", "500000"}, {"Pim", "350000"}, {"Wumble", "150000"}, {"Zorvik", "50000"},
    {"Tessop", "30000"},  {"Harnip", "20000"}, {"Pludge", "10000"}, {"Fizbet", "5000"},  {"Gorm", "1000"},
};

std::string pathOf(const char* file) { return std::string(kHighScoreFolder) + "\\" + file; }

// One of the two sections is enough. A file with names but no scores then counts as a damaged
// table, and its names are still shown.
bool holdsTable(DataStore& table)
{
    return table.FindSection(kHighScoreSection) || table.FindSection(kHighScoreNameSection);
}

// What shows that the file was cut short or damaged: a text the writer
// would not write, or fewer than the ten names and ten scores of a table.
// "" when it reads whole.
std::string damageOf(const DataStore& table)
{
    if (!table.TextProblem().empty())
        return table.TextProblem();
    int names = 0, scores = 0;
    // Each rank is looked up by its key, so an entry under some other key cannot stand in for a
    // missing one. With only the score of rank 10 gone, the text reads "it holds 10 of the 10
    // names and 9 of the 10 scores".
    for (int rank = 1; rank <= kHighScoreEntries; ++rank) {
        i32 section = -1, entry = -1;
        names += table.Locate(kHighScoreNameSection, std::to_string(rank), section, entry) ? 1 : 0;
        scores += table.Locate(kHighScoreSection, std::to_string(rank), section, entry) ? 1 : 0;
    }
    if (names == kHighScoreEntries && scores == kHighScoreEntries)
        return "";
    return "it holds " + std::to_string(names) + " of the " + std::to_string(kHighScoreEntries) + " names and " +
           std::to_string(scores) + " of the " + std::to_string(kHighScoreEntries) + " scores";
}

// Before a table is written over the damaged file, the file is kept aside;
// false, logged, when it cannot be. A damaged file that the write does not
// replace (one in the program folder) needs no copy.
bool keepDamagedTable()
{
    const std::string found = host::findPath(pathOf(kHighScoreFile));
    // An empty path means that no file was found, so there is nothing to keep.
    if (found.empty() || found != host::pathForWriting(pathOf(kHighScoreFile)))
        return true;
    std::string why;
    if (!host::keepDamagedCopy(found, &why)) {
        logPrintf("Warning: the high scores are not saved: the damaged %s could not be kept (%s) and is left as it is",
                  kHighScoreFile, why.c_str());
        return false;
    }
    logPrintf("The damaged %s is kept as %s", kHighScoreFile, kDamagedHighScoreFile);
    return true;
}

void sayDamaged(const char* instead)
{
    winSayDamagedFile(host::findPath(pathOf(kHighScoreFile)).c_str(), instead);
}

}  // namespace

i32 HighScoreOf(const DataStore& table, int rank)
{
    // A named default rather than a temporary, so that it outlives the reference taken on the next
    // line.
    const DataValue none = DataValue::FromString("");
    const DataValue& value = table.Get(kHighScoreSection, std::to_string(rank), none);
    if (value.Type() == DataType::Int)
        return value.AsInt();
    if (value.Type() != DataType::String)
        return 0;
    // strtol reports overflow through errno but does not reset it on success, so an old ERANGE
    // would be mistaken for a new one.
    errno = 0;
    const long number = std::strtol(value.AsString().c_str(), nullptr, 10);
    // Out-of-range scores are held at the limit instead of wrapping. Where long has 64 bits,
    // 3000000000 converts without an error and the comparison cuts it to 2147483647; where it has
    // 32 bits, ERANGE leads to the same result.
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
    // Set before the file is read, and so even when it is missing, because SaveText takes no path
    // and relies on the one kept in the store.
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
    // An empty file skips the parsing and ends up as damaged, not missing, so it too is kept aside
    // before a save replaces it.
    if (!bytes.empty()) {
        table.ParseText(bytes);
        if (holdsTable(table)) {
            const std::string damage = damageOf(table);
            if (damage.empty())
                return HighScoreFile::Read;
            logPrintf("Warning: %s is damaged or ends early (%s); what it holds is shown, and it is kept as %s "
                      "before a new table replaces it",
                      kHighScoreFile, damage.c_str(), kDamagedHighScoreFile);
            sayDamaged("the high scores that still read are shown");
            return HighScoreFile::Damaged;
        }
    }
    logPrintf("%s holds no high-score table; the built-in table is shown", kHighScoreFile);
    sayDamaged("it holds no high-score table, and the built-in table is shown");
    // Parsing may have left other sections behind, which a later save would write out along with
    // the built-in table.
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
    // The copy has to succeed before SaveText writes over the file; if it fails, the new scores go
    // unsaved and the damaged file stays.
    if (loaded == HighScoreFile::Damaged && !keepDamagedTable())
        return false;
    if (table.SaveText())
        return true;
    logPrintf("Warning: Could not save the high scores to %s", kHighScoreFile);
    return false;
}
