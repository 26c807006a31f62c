// The language choice on any stored settings: the integer "Language" is the
// input's first four bytes and the machine-wide text the rest (each missing
// when the input is too short for it). A first byte of 0xFF asks for the
// stored integer as the language. The choice always names one of the six languages, whose
// file then loads.
#include "engine/language.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tools/forge/writers/language_file.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

i32 storedInt = 0;
bool intStored = false;
std::string storedText;
bool textStored = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startOnce();
    static const bool ready = [] {
        std::vector<std::string> strings(LanguageStringCount, "text");
        for (const char* name : LanguageNames)
            std::ofstream(fuzz::folder() + "/" + name + ".Q7S", std::ios::binary) << forge::writeLanguageFile(strings);
        languageSettings = {
            [](const char*, const char*, i32 fallback) { return intStored ? storedInt : fallback; },
            [](const char*, const char*) { return textStored ? storedText.c_str() : nullptr; },
            [](const char*, const char*, i32 value) { storedInt = value; },
        };
        return true;
    }();
    (void)ready;
    storedInt = 0;
    intStored = size >= 4;
    if (intStored)
        std::memcpy(&storedInt, data, 4);
    textStored = size > 4;
    storedText = size >= 4 ? std::string(fuzz::text(data + 4, size - 4)).c_str() : "";
    const i32 chosen = ChooseLanguage();
    if (chosen < 0 || chosen >= LanguageCount)
        std::abort();
    LoadLanguage(size > 0 && data[0] == 0xFF ? storedInt : -1);
    if (CurrentLanguage < 0 || CurrentLanguage >= LanguageCount)
        std::abort();
    for (const char* text : LanguageStrings)
        if (!text || std::strcmp(text, "text") != 0)
            std::abort();
    FreeLanguage();
    return 0;
}
