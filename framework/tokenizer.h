// The framework's text tokenizer, read by the animation text form and the
// dialog script. Tokens are separated by blanks (spaces, tabs, line ends)
// and commas; double quotes enclose a token that may hold separators (the
// quotes are dropped); "//" outside quotes skips the rest of the line; '='
// and '+' are tokens of their own. Tokens hold at most 511 characters: the
// rest of a longer one is read and dropped.
#pragma once

#include "platform/types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFile;

class KGTokenizer {
public:
    static constexpr size_t kMaxToken = 511;
    // The most of a file that is read; text beyond it is not seen.
    static constexpr u64 kMaxText = u64{16} << 20;

    KGTokenizer() = default;
    ~KGTokenizer();
    KGTokenizer(const KGTokenizer&) = delete;
    KGTokenizer& operator=(const KGTokenizer&) = delete;

    // Opens the disk file for reading; 0, or -1 when it cannot be opened.
    int Open(const char* path);
    // Reads from a caller's open file, from its position on.
    void Attach(CFile& file);
    // Leaves the caller's file at the position reading reached; closes a
    // file the tokenizer opened. (Destruction and a new Open or Attach close
    // without touching the caller's file.)
    void Close();

    // True when the text is read to its end and no token is pushed back.
    bool AtEnd() const { return m_position >= m_text.size() && m_pushedBack.empty(); }
    // The next token; false when it is empty (the end of the text, or "").
    bool ReadToken(std::string& token);
    // The next ReadToken returns a copy of the token; tokens pushed back one
    // after the other come back last first.
    void PushBack(const std::string& token) { m_pushedBack.push_back(token); }
    // The next token as a signed decimal number; every character that is
    // neither a digit nor '-' is reported through the framework manager.
    i32 ReadNumber();

    // Reads up to and including the next line feed and counts one line.
    void SkipLine();
    // Skips blanks and commas and stops before the next other character.
    void SkipBlanks();
    // Counts line ends (CR, LF, or the pair CR LF) and turns them and tabs
    // into spaces.
    char MapChar(char c);

    u32 Line() const { return m_line; }
    // Put in front of the tokenizer's own reports, to name the text they
    // are about ("menu.ini: ").
    void SetReportPrefix(std::string prefix) { m_reportPrefix = std::move(prefix); }

private:
    void Start(CFile& file);
    void Forget();
    // The next character, or nullopt at the end.
    std::optional<char> Next();
    void StepBack() { --m_position; }

    u32 m_line = 1;
    bool m_afterCR = false;  // the last character mapped was a CR
    CFile* m_file = nullptr;
    std::unique_ptr<CFile> m_ownFile;
    u64 m_start = 0;  // the file's position when reading started
    std::vector<char> m_text;
    size_t m_position = 0;
    std::vector<std::string> m_pushedBack;
    std::string m_reportPrefix;
};
