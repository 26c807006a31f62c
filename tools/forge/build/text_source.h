// The plain-text sources of the sample data: lines of words, '#' comment
// lines, "include FILE" (relative to the including file) and pixel grids
// that run to a line "end". Errors name the file and line.
#pragma once

#include "platform/types.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace forge {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SourceLine {
    std::string place;  // "file:line"
    std::string text;   // without surrounding blanks
    std::vector<std::string> words;
};

// The lines of a source with its includes expanded in place; empty lines
// are left out. Throws SourceError when a file cannot be read.
std::vector<SourceLine> readSource(const std::filesystem::path& path);

[[noreturn]] void fail(const SourceLine& line, const std::string& message);

// A line of the text (trimmed, split into words at blanks) from the place.
SourceLine sourceLine(const std::string& place, const std::string& text);

// Walks the lines of a source, passing over comment lines.
class SourceCursor {
public:
    explicit SourceCursor(std::vector<SourceLine> lines) : lines_(std::move(lines)) {}
    // The next line that is not a comment; false at the end.
    bool next();
    const SourceLine& line() const { return lines_[current_]; }
    const std::string& word(size_t i) const;
    size_t size() const { return line().words.size(); }
    long integer(size_t i, long low, long high) const;
    double real(size_t i) const;
    // The text of the line after its first `words` words.
    std::string rest(size_t words) const;
    // The raw lines up to a line "end" (comments included: '#' may be a
    // pixel), as a grid of equal rows.
    // line() stays the line before the grid.
    std::vector<std::string> grid();
    [[noreturn]] void fail(const std::string& message) const { forge::fail(line(), message); }
    // Names row `row` of the last grid.
    [[noreturn]] void failInGrid(size_t row, const std::string& message) const { forge::fail(lines_[gridStart_ + row], message); }

private:
    std::vector<SourceLine> lines_;
    size_t at_ = 0;
    size_t current_ = 0;
    size_t gridStart_ = 0;
};

// Palette keys of a pixel grid: a character stands for one palette index, or
// for two mixed in a fixed speckled pattern.
struct PixelKey {
    u8 colour = 0;
    u8 speckle = 0;  // 0: none
};
using PixelKeys = std::map<char, PixelKey>;

// "key CHAR INDEX [INDEX]": adds the key; false when the line is another one.
bool readPixelKey(const SourceCursor& cursor, PixelKeys& keys);

// The palette index at (x, y) of a picture `scale` times the grid's size.
u8 gridPixel(const SourceCursor& cursor, const std::vector<std::string>& grid, const PixelKeys& keys, int scale,
             int x, int y);

// "colour INDEX R G B" and "ramp FIRST COUNT R G B" lines into a 256-entry
// palette of four bytes each; false when the line is another one.
bool readPaletteLine(const SourceCursor& cursor, u8* palette);

}  // namespace forge
