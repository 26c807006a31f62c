// The high-score table "hscore.log": a data store in text form in the
// current folder, with the ten entries' names and scores as strings under
// the keys "1" (the best) to "10".
#pragma once

#include "platform/types.h"

class DataStore;

constexpr const char* kHighScoreFolder = ".";
constexpr const char* kHighScoreFile = "hscore.log";
constexpr const char* kHighScoreSection = "highscore";
constexpr const char* kHighScoreNameSection = "highscorename";
constexpr int kHighScoreEntries = 10;

// The score of entry rank (1 to 10) as a number: its text's leading digits,
// 0 when missing or not a number.
i32 HighScoreOf(const DataStore& table, int rank);
