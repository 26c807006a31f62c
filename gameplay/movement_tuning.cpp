#include "gameplay/movement_tuning.h"

#include "platform/file.h"
#include "platform/log.h"

#include <cctype>
#include <algorithm>
#include <cstdint>
#include <string>

i32 JumpSpeed = kDefaultJumpSpeed;
i32 WalkSpeed = kDefaultWalkSpeed;
i32 RunSpeed = kDefaultRunSpeed;

namespace {

constexpr u32 kMaxFileSize = 4096;
constexpr size_t kMaxWord = 31;

// Reads the text as a stream of scanf conversions would: a word is at most
// 31 characters (the rest of a longer word is what the next read sees), and
// a number that does not read leaves the cursor where it stopped.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::string_view word()
    {
        skipSpace();
        const size_t start = at_;
        while (at_ < text_.size() && at_ - start < kMaxWord && !isSpace(text_[at_]))
            ++at_;
        return text_.substr(start, at_ - start);
    }

    // False when no digits follow (or the number does not fit in 32 bits).
    bool number(i64& value)
    {
        skipSpace();
        size_t at = at_;
        bool negative = false;
        if (at < text_.size() && (text_[at] == '-' || text_[at] == '+'))
            negative = text_[at++] == '-';
        if (at >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[at])))
            return false;
        i64 magnitude = 0;
        bool fits = true;
        for (; at < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at])); ++at) {
            magnitude = magnitude * 10 + (text_[at] - '0');
            if (magnitude > i64{1} << 31)
                fits = false, magnitude = i64{1} << 31;
        }
        at_ = at;
        value = negative ? -magnitude : magnitude;
        return fits && value >= INT32_MIN && value <= INT32_MAX;
    }

private:
    static bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    void skipSpace()
    {
        while (at_ < text_.size() && isSpace(text_[at_]))
            ++at_;
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

void ApplyMovementTuning(std::string_view text)
{
    // An emptied or cut file would leave the speeds as they are unseen.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        logPrintf("Warning: Brondt.ini is empty; the speeds stay as they are");
        return;
    }
    Scanner scanner(text);
    struct Pair {
        const char* name;
        i32* constant;
        bool jump;
    };
    const Pair pairs[] = {{"JumpSpeed", &JumpSpeed, true}, {"WalkSpeed", &WalkSpeed, false}, {"RunSpeed", &RunSpeed, false}};
    for (const Pair& pair : pairs) {
        const std::string_view word = scanner.word();
        i64 value = 0;
        if (!scanner.number(value) || word != pair.name) {
            logPrintf("Warning: Brondt.ini has no %s in its place (the file may be cut or damaged); it stays %d",
                      pair.name, pair.jump ? -*pair.constant / 65536 : *pair.constant);
            continue;
        }
        // Beyond these the 16.16 movement arithmetic would overflow.
        const i64 limit = pair.jump ? kMaxJumpSpeed / 65536 : kMaxAcceleration;
        const i64 used = std::clamp(value, -limit, limit);
        if (used != value)
            logPrintf("Warning: Brondt.ini: %s %lld is out of range (%lld to %lld); %lld is used", pair.name,
                      static_cast<long long>(value), static_cast<long long>(-limit), static_cast<long long>(limit),
                      static_cast<long long>(used));
        *pair.constant = static_cast<i32>(pair.jump ? -used * 65536 : used);
    }
}

void LoadMovementTuning()
{
    FileHandle* file = fileOpen("Brondt.ini");
    if (!file)
        return;
    fileSetSoftErrors(file);
    const u32 size = std::min(fileSize(file), kMaxFileSize);
    std::string text(size, '\0');
    if (!fileRead(file, text.data(), size))
        text.clear();
    fileClose(file);
    ApplyMovementTuning(text);
}
