/*
 * Loads one language's texts and publishes them as C strings by number. LoadLanguage settles the
 * index, drops the previous texts, reads the whole file and has ReadLanguageFile check it, then
 * points LanguageStrings into the text block held by loaded. Those pointers last only until the
 * next LoadLanguage or FreeLanguage, so callers must not keep them across either.
 */
#include "engine/language.h"

#include "engine/ascii_case.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <cstdarg>
#include <cstdio>

const char* const LanguageNames[LanguageCount] = {"ENGLISH", "GERMAN", "DUTCH", "SPANISH", "FRENCH", "ITALIAN"};

namespace {

LanguageFile loaded;

constexpr std::array<const char*, LanguageStringCount> allEmpty()
{
    std::array<const char*, LanguageStringCount> strings{};
    strings.fill("");
    return strings;
}

u32 readLittleU32(const u8* p)
{
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

std::string format(const char* pattern, ...) MW_PRINTF(1, 2);
std::string format(const char* pattern, ...)
{
    char buffer[640];
    // Cuts a message longer than 639 characters instead of overrunning the buffer.
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// The file layer's own words for a file that ends before a read is done.
std::string pastEnd(const char* fileName)
{
    return format("Fatal Error in %s on file \"%s\", error: %s", "fileRead", fileName, "Input past end of file");
}

}  // namespace

std::array<const char*, LanguageStringCount> LanguageStrings = allEmpty();
i32 CurrentLanguage = -1;
LanguageSettings languageSettings = {regReadInt, regReadString, regWriteInt};

std::string ReadLanguageFile(const u8* data, size_t size, const char* fileName, LanguageFile& out)
{
    if (size < 4)
        return pastEnd(fileName);
    u32 count = readLittleU32(data);
    if (count != LanguageStringCount)
        return format("Invalid Language Version in file \"%s\", found %u strings, expecting %u strings", fileName,
                      count, LanguageStringCount);
    if (size < 8)
        return pastEnd(fileName);
    // Held in 64 bits so that a huge block size cannot wrap the end check below. With a block of
    // 1000 bytes the offsets start at 1008 and the file needs at least 2320 bytes.
    u64 blockSize = readLittleU32(data + 4);
    u64 offsetsAt = 8 + blockSize;
    if (offsetsAt + 4ull * LanguageStringCount > size)
        return pastEnd(fileName);

    out.text.assign(data + 8, data + offsetsAt);
    // Ends the last string even when the block itself has no closing zero.
    out.text.push_back('\0');
    out.offsets.resize(LanguageStringCount);
    for (u32 i = 0; i < LanguageStringCount; ++i) {
        u32 offset = readLittleU32(data + offsetsAt + 4 * i);
        if (offset >= blockSize)
            return format("Invalid Language file \"%s\": string %u starts at %u, outside its text block of %u bytes",
                          fileName, i, offset, static_cast<u32>(blockSize));
        out.offsets[i] = offset;
    }
    return "";
}

i32 ChooseLanguage()
{
    // The default of -1 fails the range check, so an unset choice and an invalid one fall through
    // alike.
    i32 stored = languageSettings.readInt("General", "Language", -1);
    if (stored >= 0 && stored < LanguageCount)
        return stored;
    if (const char* text = languageSettings.readString("HKEY_LOCAL_MACHINE:", "Language"))
        for (i32 i = 0; i < LanguageCount; ++i)
            if (equalsIgnoringCase(text, LanguageNames[i]))
                return i;
    return 0;
}

void LoadLanguage(i32 index)
{
    // A given index is saved before its file is opened, so it stays the saved choice even if
    // loading then fails.
    if (index >= 0 && index < LanguageCount)
        languageSettings.writeInt("General", "Language", index);
    else
        index = ChooseLanguage();
    // The strings go back to "" before loaded is refilled, or they would point into replaced text.
    FreeLanguage();

    CurrentLanguage = index;
    std::string fileName = std::string(LanguageNames[index]) + ".Q7S";
    FileHandle* file = fileOpen(fileName.c_str());
    if (!file)
        winFatalError("Could not load Language file \"%s\"", fileName.c_str());
    std::vector<u8> bytes(fileSize(file));
    fileRead(file, bytes.data(), static_cast<u32>(bytes.size()));
    fileClose(file);

    std::string error = ReadLanguageFile(bytes.data(), bytes.size(), fileName.c_str(), loaded);
    if (!error.empty())
        winFatalError("%s", error.c_str());
    for (u32 i = 0; i < LanguageStringCount; ++i)
        LanguageStrings[i] = loaded.text.data() + loaded.offsets[i];
}

void FreeLanguage()
{
    // The pointers are reset first, while the text they point into still exists; CurrentLanguage
    // keeps its value.
    LanguageStrings = allEmpty();
    loaded = LanguageFile{};
}
