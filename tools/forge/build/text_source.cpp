/*
 * Flattens a source and its includes into one list of trimmed lines, each keeping the place it
 * came from, and lets readers walk and check them. A reader calls next() to choose the current
 * line, then takes its words, numbers or remaining text; grid() instead consumes the lines after
 * it. The functions at the end build on this for keys, palettes and pixels, and the line readers
 * among them return false so that a caller can try another form. Bad input throws SourceError.
 */
#include "tools/forge/build/text_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace forge {

namespace {

// Carriage returns count as blanks, so files with CRLF line ends read the same as others.
std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

void readInto(const std::filesystem::path& path, std::vector<SourceLine>& out, int depth)
{
    // The first file has depth 0, so eight levels of includes may lie beneath it. This also stops
    // a file that includes itself.
    if (depth > 8)
        throw SourceError(path.string() + ": includes nest too deeply");
    std::ifstream in(path);
    if (!in)
        throw SourceError("cannot read " + path.string());
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        SourceLine line = sourceLine(path.string() + ":" + std::to_string(number), raw);
        // Skipped lines still count in `number`. Dropping them here guarantees that a kept line
        // has a first word and a first character, which the code below relies on.
        if (line.text.empty())
            continue;
        if (line.words[0] == "include") {
            if (line.words.size() != 2)
                fail(line, "include takes one file name");
            // The path operator lets an absolute name replace the folder instead of being joined
            // to it.
            readInto(path.parent_path() / line.words[1], out, depth + 1);
            continue;
        }
        out.push_back(std::move(line));
    }
}

u8 channel(const SourceCursor& cursor, size_t i) { return static_cast<u8>(cursor.integer(i, 0, 255)); }

}  // namespace

std::vector<SourceLine> readSource(const std::filesystem::path& path)
{
    std::vector<SourceLine> lines;
    readInto(path, lines, 0);
    return lines;
}

void fail(const SourceLine& line, const std::string& message) { throw SourceError(line.place + ": " + message); }

SourceLine sourceLine(const std::string& place, const std::string& text)
{
    SourceLine line;
    line.place = place;
    line.text = trim(text);
    std::istringstream words(line.text);
    for (std::string w; words >> w;)
        line.words.push_back(w);
    return line;
}

bool SourceCursor::next()
{
    while (at_ < lines_.size()) {
        // at_ is left one past the current line, which is where grid() starts. At the end of the
        // source current_ stays on the last line looked at, so fail() still has a place to name.
        current_ = at_++;
        if (lines_[current_].text[0] != '#')
            return true;
    }
    return false;
}

const std::string& SourceCursor::word(size_t i) const
{
    // The message counts from one: asking a two-word line for word(2) reports "expected 3 words".
    if (i >= size())
        fail("expected " + std::to_string(i + 1) + " words");
    return line().words[i];
}

long SourceCursor::integer(size_t i, long low, long high) const
{
    const std::string& w = word(i);
    char* end = nullptr;
    // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8.
    long v = std::strtol(w.c_str(), &end, 0);
    // Characters left after the number, as in "12a", make the word invalid.
    if (*end || w.empty())
        fail("'" + w + "' is not a whole number");
    if (v < low || v > high)
        fail(w + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return v;
}

double SourceCursor::real(size_t i) const
{
    const std::string& w = word(i);
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    // The finite test refuses "inf", "nan" and values too large for a double.
    if (*end || w.empty() || !std::isfinite(v))
        fail("'" + w + "' is not a number");
    return v;
}

// Cuts the original text instead of joining words, so the spacing inside it survives. Each round
// skips one word; as the text is trimmed, running out of blanks means that nothing follows, and
// the result is empty.
std::string SourceCursor::rest(size_t words) const
{
    std::string text = line().text;
    size_t at = 0;
    for (size_t i = 0; i < words; ++i) {
        at = text.find_first_not_of(" \t", at);
        at = text.find_first_of(" \t", at);
        if (at == std::string::npos)
            return "";
    }
    return trim(text.substr(at));
}

std::vector<std::string> SourceCursor::grid()
{
    std::vector<std::string> rows;
    const SourceLine& start = line();
    gridStart_ = at_;
    while (true) {
        if (at_ >= lines_.size())
            forge::fail(start, "the grid has no line \"end\"");
        // Read directly rather than through next(), which would pass over rows beginning with '#'
        // and move the current line.
        const SourceLine& row = lines_[at_++];
        if (row.text == "end")
            break;
        if (!rows.empty() && row.text.size() != rows[0].size())
            forge::fail(row, "grid rows differ in length");
        rows.push_back(row.text);
    }
    if (rows.empty())
        forge::fail(start, "the grid is empty");
    return rows;
}

bool readPixelKey(const SourceCursor& cursor, PixelKeys& keys)
{
    if (cursor.word(0) != "key")
        return false;
    if (cursor.size() != 3 && cursor.size() != 4)
        cursor.fail("key CHAR INDEX [INDEX]");
    if (cursor.word(1).size() != 1)
        cursor.fail("a key is one character");
    PixelKey key{static_cast<u8>(cursor.integer(2, 0, 255)), 0};
    // The second index starts at 1 because a speckle of 0 means none.
    if (cursor.size() == 4)
        key.speckle = static_cast<u8>(cursor.integer(3, 1, 255));
    // A later key for the same character replaces the earlier one.
    keys[cursor.word(1)[0]] = key;
    return true;
}

// The caller keeps x and y within the grid's size times scale; they are not checked here.
u8 gridPixel(const SourceCursor& cursor, const std::vector<std::string>& grid, const PixelKeys& keys, int scale,
             int x, int y)
{
    // Whole division spreads each character over a square: at scale 4, x from 4 to 7 reads column
    // 1.
    char c = grid[static_cast<size_t>(y / scale)][static_cast<size_t>(x / scale)];
    // Tested before the keys, so a key given for '.' has no effect.
    if (c == '.')
        return 0;
    auto key = keys.find(c);
    if (key == keys.end())
        cursor.fail(std::string("no key for the character '") + c + "'");
    if (key->second.speckle) {
        // A fixed hash of the pixel, so that rebuilt tiles stay identical.
        u32 h = static_cast<u32>(x) * 73856093u ^ static_cast<u32>(y) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        // Two bits of the hash choose the speckle for about one pixel in four. The hash uses
        // picture pixels, not grid characters, so one enlarged character can show both colours.
        if ((h >> 15) % 4 == 0)
            return key->second.speckle;
    }
    return key->second.colour;
}

bool readPaletteLine(const SourceCursor& cursor, u8* palette)
{
    if (cursor.word(0) == "colour") {
        if (cursor.size() != 5)
            cursor.fail("colour INDEX R G B");
        long i = cursor.integer(1, 0, 255);
        // Only the first three bytes of an entry are written; the fourth keeps its value.
        for (int c = 0; c < 3; ++c)
            palette[4 * i + c] = channel(cursor, 2 + static_cast<size_t>(c));
        return true;
    }
    if (cursor.word(0) == "ramp") {
        // COUNT shades of the colour: from a quarter of it up to the colour
        // at two thirds of the ramp, then halfway to white.
        if (cursor.size() != 6)
            cursor.fail("ramp FIRST COUNT R G B");
        long first = cursor.integer(1, 0, 255);
        // The upper limit keeps the ramp inside the 256 entries. A ramp starting at 255 has room
        // for one shade and always fails.
        long count = cursor.integer(2, 2, 256 - first);
        long top = (count * 2) / 3;
        for (long k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c) {
                double v = channel(cursor, 3 + static_cast<size_t>(c));
                // With COUNT 6, top is 4 and a channel of 120 gives 30, 53, 75, 98, 120 and 188.
                // The second divisor cannot be zero when used: some k is above top only if count -
                // 1 is.
                double shade = k <= top ? v * (0.25 + 0.75 * k / top) : v + (255 - v) * 0.5 * (k - top) / (count - 1 - top);
                palette[4 * (first + k) + c] = static_cast<u8>(std::lround(shade));
            }
        return true;
    }
    return false;
}

}  // namespace forge
