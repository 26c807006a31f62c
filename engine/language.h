// The language strings: the texts the game shows during play, loaded from one
// file per language ("ENGLISH.Q7S" and the like) at start-up.
#pragma once

#include "platform/types.h"

#include <array>
#include <string>
#include <vector>

constexpr i32 LanguageCount = 6;
constexpr u32 LanguageStringCount = 328;

// By language index: "ENGLISH", "GERMAN", "DUTCH", "SPANISH", "FRENCH", "ITALIAN".
extern const char* const LanguageNames[LanguageCount];

// The loaded texts by string number; each is "" while no language is loaded.
extern std::array<const char*, LanguageStringCount> LanguageStrings;
// The loaded language's index, -1 before the first load.
extern i32 CurrentLanguage;

// Loads a language's file (index -1: the saved choice). When an index is
// given it becomes the saved choice. A missing or damaged file is fatal.
void LoadLanguage(i32 index);
void FreeLanguage();

// The saved choice: the integer "Language" of section "General"; when that is
// unset (or names no language), the machine-wide text "Language" compared
// without regard to case with the language names; else English (0).
i32 ChooseLanguage();

// Where the choice is read and written: the settings store. Tests replace it.
struct LanguageSettings {
    i32 (*readInt)(const char* section, const char* name, i32 defaultValue);
    const char* (*readString)(const char* section, const char* name);
    void (*writeInt)(const char* section, const char* name, i32 value);
};
extern LanguageSettings languageSettings;

// A language file's contents once checked.
struct LanguageFile {
    std::vector<char> text;                // the text block with one zero byte added
    std::vector<u32> offsets;              // LanguageStringCount offsets, each inside the block
};

// Checks and splits a language file's bytes. Returns "" on success, else the
// error message (naming fileName) that loading the file would stop with.
std::string ReadLanguageFile(const u8* data, size_t size, const char* fileName, LanguageFile& out);
