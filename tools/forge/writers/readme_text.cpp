/*
 * Turns Markdown into plain text with CR LF ends in one pass over the lines. Each line is checked
 * in a fixed order: a pending table is flushed, headings decide whether to stop or skip, code
 * fences toggle a state, and what remains is written by its kind. Table rows are held back until
 * the table ends, because column widths depend on all of them.
 */
#include "tools/forge/writers/readme_text.h"

#include <algorithm>
#include <vector>

namespace forge {

namespace {

const std::string_view kPlayersPartEnd = "For developers";
const std::string_view kMaintainersSections[] = {"Where things are", "Not built yet"};

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts, while a final newline adds no empty line:
        // "a\n\nb" gives three lines, "a\n" gives one.
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string withoutBackticks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '`')
            out += c;
    return out;
}

// The heading's level (1 for "# ") and title; level 0 for another line.
int headingOf(const std::string& line, std::string& title)
{
    // The space after the hashes is required, so "##Title" is plain text, as is a line of hashes
    // alone.
    const size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ')
        return 0;
    title = withoutBackticks(line.substr(hashes + 1));
    return static_cast<int>(hashes);
}

bool isTableRow(const std::string& line) { return line.size() > 1 && line.front() == '|'; }

// The cells of a table row, trimmed; a separator row ("|---|") has none.
std::vector<std::string> cellsOf(const std::string& row)
{
    std::vector<std::string> cells;
    if (row.find_first_not_of("|-: ") == std::string::npos)
        return cells;
    // Starts past the leading bar. In "| a | b |" the closing bar ends the second cell and puts
    // `start` at the row's size, so no empty third cell is added.
    size_t start = 1;
    while (start < row.size()) {
        size_t end = row.find('|', start);
        if (end == std::string::npos)
            end = row.size();
        std::string cell = withoutBackticks(row.substr(start, end - start));
        const size_t first = cell.find_first_not_of(' ');
        cell = first == std::string::npos ? std::string() : cell.substr(first, cell.find_last_not_of(' ') - first + 1);
        cells.push_back(std::move(cell));
        start = end + 1;
    }
    return cells;
}

void appendTable(std::string& out, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            // Rows may have different numbers of cells; the widths grow to fit the longest row.
            widths.resize(std::max(widths.size(), i + 1));
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Padding is the column width plus a gap of two: "Key" above "Enter" gets 5 - 3 + 2 =
            // 4 spaces. The last cell needs none.
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        // For a line of spaces only, npos + 1 wraps to 0 and the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\r\n";
    }
}

}  // namespace

std::string readmeText(std::string_view markdown)
{
    std::string out;
    std::vector<std::vector<std::string>> table;
    bool skipping = false, inCode = false;
    for (const std::string& line : linesOf(markdown)) {
        // Runs before the heading checks, so a table directly before a skipped section or the
        // stopping heading is still written.
        if (!inCode && !table.empty() && !isTableRow(line)) {
            appendTable(out, table);
            table.clear();
        }
        std::string title;
        // Inside a code block a line starting with '#' is code, not a heading.
        const int level = inCode ? 0 : headingOf(line, title);
        if (level == 2 && title == kPlayersPartEnd)
            break;
        // Only second-level headings change this, so a skipped section takes its subsections with
        // it.
        if (level == 2)
            skipping = std::find(std::begin(kMaintainersSections), std::end(kMaintainersSections), title) !=
                       std::end(kMaintainersSections);
        if (skipping)
            continue;
        if (line.starts_with("```")) {
            inCode = !inCode;
            continue;
        }
        if (inCode) {
            out += "    " + line + "\r\n";
        } else if (level > 0) {
            const char underline = level == 1 ? '=' : level == 2 ? '-' : '~';
            out += title + "\r\n" + std::string(title.size(), underline) + "\r\n";
        } else if (isTableRow(line)) {
            if (std::vector<std::string> cells = cellsOf(line); !cells.empty())
                table.push_back(std::move(cells));
        } else {
            out += withoutBackticks(line) + "\r\n";
        }
    }
    // A table that ends the text has no later line to flush it.
    if (!table.empty())
        appendTable(out, table);
    // One line end after the last paragraph.
    while (out.size() >= 4 && out.compare(out.size() - 4, 4, "\r\n\r\n") == 0)
        out.erase(out.size() - 2);
    return out;
}

}  // namespace forge
