// The high-score table "hscore.log": a data store in text form in the
// current folder, with the ten entries' names and scores as strings under
// the keys "1" (the best) to "10". The high-score screen reads it through
// LoadHighScoreTable each time it opens; the GUI manager's check reads it
// once a run.
#pragma once

#include "platform/types.h"

#include <string>

class DataStore;

constexpr const char* kHighScoreFolder = ".";
constexpr const char* kHighScoreFile = "hscore.log";
constexpr const char* kHighScoreSection = "highscore";
constexpr const char* kHighScoreNameSection = "highscorename";
constexpr int kHighScoreEntries = 10;
constexpr size_t kHighScoreNameMax = 10;
// Where a damaged table is kept when a new one replaces it.
constexpr const char* kDamagedHighScoreFile = "hscore.log.damaged";

enum class HighScoreFile : int { Read, Missing, Damaged, Unreadable };

// The score of entry rank (1 to 10) as a number: its text's leading digits,
// 0 when missing or not a number.
i32 HighScoreOf(const DataStore& table, int rank);
// The name of entry rank; "" when missing.
std::string HighScoreNameOf(const DataStore& table, int rank);
// The built-in table, all names first, then all scores.
void SetDefaultHighScores(DataStore& table);
// Clears the table and reads its file. A file that is missing, that cannot
// be read, or that holds neither a name nor a score of the table, gives the
// built-in table; the file itself is left as it is. A table that is cut
// short or shows other damage keeps what it holds (a missing entry reads as
// an empty text) and counts as Damaged.
HighScoreFile LoadHighScoreTable(DataStore& table);
// Writes the table to its file, atomically. Over a damaged file, that file
// is first kept as kDamagedHighScoreFile; when it cannot be kept, or when
// the file could not be read at all, nothing is written. False, logged,
// when the table is not written.
bool SaveHighScoreTable(DataStore& table, HighScoreFile loaded);
