/*
 * Records players' input words into MacroBuffer and writes them to a file behind a header
 * describing the game. RecordMacroFrame fills one entry a call; SaveMacro takes its length from
 * the game state, not from a count of recorded entries.
 */
#include "engine/macro.h"

#include "platform/file.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <cstring>
#include <vector>

u16 MacroBuffer[MacroCapacity];
std::string MacroFileName;

MacroHooks macroHooks;

namespace {

void putU32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

// width bytes of the text from position from on, zero where the text ends.
void putFixed(std::vector<u8>& out, const char* text, size_t from, size_t width)
{
    // Null text gives all zeros, and text that fills the width has no terminator.
    size_t length = text ? std::strlen(text) : 0;
    for (size_t i = 0; i < width; ++i)
        out.push_back(from + i < length ? static_cast<u8>(text[from + i]) : 0);
}

}  // namespace

void RecordMacroFrame(i32 player, i32 entry)
{
    u8* input = macroHooks.playerInput(player);
    if (!input || entry < 0)
        return;
    // The macro bit is changed before the word is stored. The bit and the buffer have separate
    // limits, so an entry past one may still be within the other.
    if (static_cast<u32>(entry) < MacroBitLimit)
        input[1] |= InputMacro;
    else
        input[1] &= static_cast<u8>(~InputMacro);
    if (static_cast<u32>(entry) < MacroCapacity)
        MacroBuffer[entry] = InputWord(input);
}

void SaveMacro()
{
    logPrintf("Saving macro: name %s", MacroFileName.c_str());
    FileHandle* file = fileCreate(MacroFileName.c_str());
    if (!file)
        return;
    fileSetSoftErrors(file);

    MacroGameState state = macroHooks.gameState();
    // Multiplied in 64 bits so that the product can't wrap before it is cut to the buffer's size.
    u64 length = static_cast<u64>(state.gameTicks) * state.playerCount;
    if (length > MacroCapacity)
        length = MacroCapacity;

    std::vector<u8> bytes;
    // Four characters of the version, starting at its third.
    putFixed(bytes, platformHooks.appInfo ? platformHooks.appInfo->version : nullptr, 2, 4);
    putFixed(bytes, state.levelName, 0, 32);
    putU32(bytes, state.difficulty);
    putU32(bytes, 0);  // game mode
    putU32(bytes, state.playerCount);
    // Every player gets the same start tag, so the header's size depends on playerCount.
    for (u32 p = 0; p < state.playerCount; ++p)
        putU32(bytes, static_cast<u32>(state.startTag));
    putU32(bytes, static_cast<u32>(length));
    // Each word is written low byte first.
    for (u64 i = 0; i < length; ++i) {
        bytes.push_back(static_cast<u8>(MacroBuffer[i]));
        bytes.push_back(static_cast<u8>(MacroBuffer[i] >> 8));
    }
    fileWrite(file, bytes.data(), static_cast<u32>(bytes.size()));

    if (fileClearError(file))
        logPrintf("SaveConfig didnt work!");
    else
        logPrintf("Macro Saved OK");
    fileClose(file);
}
