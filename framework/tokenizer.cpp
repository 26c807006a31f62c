/*
 * Loads a file's text into memory in one go and hands it out token by token. Open and Attach both
 * load through Start; ReadToken then serves pushed-back tokens first and otherwise walks the
 * buffer with Next and StepBack, while MapChar and SkipLine keep the line count. ReadNumber parses
 * what ReadToken returns. Close must see the reading position before Forget resets it.
 */
#include "framework/tokenizer.h"

#include "framework/file.h"
#include "framework/manager.h"

#include <algorithm>

KGTokenizer::~KGTokenizer() { Forget(); }

int KGTokenizer::Open(const char* path)
{
    Forget();
    auto file = std::make_unique<CFile>();
    if (!file->Open(path, CFile::modeRead | CFile::shareDenyNone))
        return -1;
    // Handed to the member before Start, so that Forget also closes the file when reading throws.
    m_ownFile = std::move(file);
    try {
        Start(*m_ownFile);
    } catch (const CFileException&) {
        Forget();
        return -1;
    }
    return 0;
}

// A read error is not reported: the tokenizer is left empty and AtEnd is true at once.
void KGTokenizer::Attach(CFile& file)
{
    Forget();
    try {
        Start(file);
    } catch (const CFileException&) {
        m_text.clear();
        m_file = nullptr;
    }
}

void KGTokenizer::Start(CFile& file)
{
    m_file = &file;
    m_line = 1;
    m_afterCR = false;
    m_pushedBack.clear();
    m_position = 0;
    m_start = file.GetPosition();
    const u64 length = file.GetLength();
    // A position at or past the end gives 0 instead of wrapping round below zero. The cap also
    // keeps the size within the u32 that Read takes.
    const u64 size = std::min(length > m_start ? length - m_start : 0, kMaxText);
    m_text.resize(size);
    // A short read cuts the buffer to the bytes that arrived.
    m_text.resize(size ? file.Read(m_text.data(), static_cast<u32>(size)) : 0);
}

void KGTokenizer::Close()
{
    // Start read ahead of the tokens, so the file is set back to the character after the last one
    // consumed: started at 40 with 25 consumed, it goes to 65. Pushed-back tokens count as
    // consumed.
    if (m_file && !m_ownFile) {
        try {
            m_file->SeekTo(static_cast<i64>(m_start + m_position), CFile::Begin);
        } catch (const CFileException&) {
        }
    }
    Forget();
}

// Leaves m_line alone, so Line still answers after Close.
void KGTokenizer::Forget()
{
    m_ownFile.reset();
    m_file = nullptr;
    m_text.clear();
    m_position = 0;
    m_pushedBack.clear();
}

std::optional<char> KGTokenizer::Next()
{
    if (m_position >= m_text.size())
        return std::nullopt;
    return m_text[m_position++];
}

char KGTokenizer::MapChar(char c)
{
    // A CR LF pair ends one line, so that reports name the line an editor
    // shows.
    const bool afterCR = m_afterCR;
    m_afterCR = c == '\r';
    if (c == '\r' || c == '\n') {
        if (!(c == '\n' && afterCR))
            ++m_line;
        return ' ';
    }
    return c == '\t' ? ' ' : c;
}

// A lone CR does not end the skip, and a line is counted even when the text ends first.
void KGTokenizer::SkipLine()
{
    while (auto c = Next())
        if (*c == '\n')
            break;
    ++m_line;
    // The line feed was taken without MapChar; a stale flag would leave a line feed that follows
    // uncounted.
    m_afterCR = false;
}

void KGTokenizer::SkipBlanks()
{
    while (auto c = Next()) {
        const char m = MapChar(*c);
        if (m != ' ' && m != ',') {
            // This character is no line end, so mapping it a second time does not count a line
            // twice.
            StepBack();
            return;
        }
    }
}

bool KGTokenizer::ReadToken(std::string& token)
{
    token.clear();
    if (!m_pushedBack.empty()) {
        token = std::move(m_pushedBack.back());
        m_pushedBack.pop_back();
        return !token.empty();
    }
    SkipBlanks();
    bool quoted = false;
    auto keep = [&](char c) {
        if (token.size() < kMaxToken)
            token += c;
    };
    while (auto raw = Next()) {
        // A line end after a token is left for the next one, so that the
        // line count names the line the token stands on.
        if (!quoted && (*raw == '\r' || *raw == '\n')) {
            StepBack();
            break;
        }
        const char c = MapChar(*raw);
        if (c == '"') {
            if (quoted)
                break;
            // A quote may open inside a token: ab"c d" reads as one token, abc d.
            quoted = true;
            continue;
        }
        if (quoted) {
            keep(c);
            continue;
        }
        if (c == ' ' || c == ',')
            break;
        if (c == '/') {
            auto after = Next();
            if (after && *after == '/') {
                SkipLine();
                // Blanks at the head of the next line would otherwise end the token while it is
                // still empty, and the caller would take that for the end of the text.
                SkipBlanks();
            } else if (after) {
                StepBack();
            }
            continue;
        }
        // Ends a token under way and is left for the next call: a=5 gives "a", "=" and "5".
        if (c == '=' || c == '+') {
            if (token.empty())
                keep(c);
            else
                StepBack();
            break;
        }
        keep(c);
    }
    return !token.empty();
}

// An empty token, as at the end of the text, gives 0 without a report.
i32 KGTokenizer::ReadNumber()
{
    std::string token;
    ReadToken(token);
    for (char c : token)
        if (!(c >= '0' && c <= '9') && c != '-' && theKGManager)
            theKGManager->Fatal("%sLine %d:  Expecting number, found [%s].\n", m_reportPrefix.c_str(), static_cast<int>(m_line),
                                token.c_str());
    // As atoi: an optional sign and the leading digits; out-of-range values
    // stop at the nearest limit.
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        negative = token[i++] == '-';
    i64 value = 0;
    // Stopping at 2147483648 keeps the sum from overflowing and still lets -2147483648 come out
    // exactly; a positive value is cut to 2147483647 below.
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        value = std::min<i64>(value * 10 + (token[i] - '0'), i64{INT32_MAX} + 1);
    value = negative ? -value : std::min<i64>(value, INT32_MAX);
    return static_cast<i32>(value);
}
