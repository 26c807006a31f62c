// The text form: words separated by blanks, tabs, line ends or commas;
// "section NAME" opens a section, "TYPE KEY VALUE" stores an entry, lists are
// written in braces, "//" starts a comment and double quotes hold a word with
// separators in it (there are no escapes). Lines end in CR LF.
#include "gamedata/data_store.h"

#include "engine/ascii_case.h"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::string_view separators = " \t\n\r,";
// Lists nest this deep at most; a deeper one is read past and kept as an
// empty list, so that no file can exhaust the stack.
constexpr int maxListDepth = 32;

bool isSeparator(char c) { return separators.find(c) != std::string_view::npos; }

// A word of the file as a message shows it: at most 16 characters, with
// anything unprintable as '?'.
std::string shownWord(std::string_view word)
{
    std::string shown = "\"";
    for (char c : word.substr(0, 16))
        shown += c >= ' ' && c <= '~' ? c : '?';
    return shown + (word.size() > 16 ? "...\"" : "\"");
}

bool isTypeWord(std::string_view word)
{
    return word == "bool" || word == "int" || word == "double" || word == "string" || word == "list";
}

// As "%i" reads: decimal, 0x hexadecimal or 0 octal, with a sign; 0 when no
// number is there. Wider numbers keep their low 32 bits.
i32 parseInt(std::string_view token)
{
    std::string text(token);
    return static_cast<i32>(static_cast<u32>(std::strtoll(text.c_str(), nullptr, 0)));
}

// As "%lf" reads in the C locale; 0.0 when no number is there.
double parseDouble(std::string_view token)
{
    std::string text(token);
    return std::strtod(text.c_str(), nullptr);
}

// A word in double quotes. A '"' inside would end the word early when it is
// read back, so it is written as an apostrophe; a zero byte would end the
// whole file, so it is written as a blank.
void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text)
        out += c == '"' ? '\'' : c == '\0' ? ' ' : c;
    out += '"';
}

// A section name or key: as it is, unless it would not read back as one
// word (empty, holding a separator or a zero byte, or starting a quoted word
// or a comment); then quoted.
void appendName(std::string& out, std::string_view name)
{
    bool plain = !name.empty() && name.find_first_of(separators) == std::string_view::npos &&
                 name.find('\0') == std::string_view::npos && name.front() != '"' && !name.starts_with("//");
    if (plain)
        out += name;
    else
        appendQuoted(out, name);
}

void appendList(std::string& out, const ValueList& list);

void appendValue(std::string& out, const DataValue& value)
{
    switch (value.Type()) {
    case DataType::Bool:
        out += value.AsBool() ? "true" : "false";
        break;
    case DataType::Int:
        out += std::to_string(value.AsInt());
        break;
    case DataType::Double: {
        char buffer[400];  // "%lf" of the largest double needs 316
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value.AsDouble(), std::chars_format::fixed, 6);
        out.append(buffer, result.ptr);
        break;
    }
    case DataType::String:
        appendQuoted(out, value.AsString());
        break;
    case DataType::List:
        appendList(out, value.AsList());
        break;
    case DataType::Blob:
        break;
    }
}

// "TYPE { v v }" when every item has the first one's type, else
// "{ TYPE v TYPE v }"; an empty list is "int { }". Blobs have no text and are
// left out. A string list holding "}" takes the second form, where "}" cannot
// be mistaken for the end of the list.
void appendList(std::string& out, const ValueList& list)
{
    const DataValue* first = nullptr;
    bool uniform = true;
    for (const DataValue& item : list) {
        if (item.Type() == DataType::Blob)
            continue;
        if (!first)
            first = &item;
        if (item.Type() != first->Type() || (item.Type() == DataType::String && item.AsString() == "}"))
            uniform = false;
    }
    if (!first) {
        out += "int { }";
        return;
    }
    if (uniform) {
        out += dataTypeWord(first->Type());
        out += ' ';
    }
    out += "{ ";
    for (const DataValue& item : list) {
        if (item.Type() == DataType::Blob)
            continue;
        if (!uniform) {
            out += dataTypeWord(item.Type());
            out += ' ';
        }
        appendValue(out, item);
        out += ' ';
    }
    out += '}';
}

}  // namespace

void DataStore::Tokenize(std::string_view text)
{
    size_t i = 0, n = text.size();
    for (;;) {
        while (i < n && isSeparator(text[i]))
            ++i;
        if (i >= n)
            return;
        if (text.substr(i, 2) == "//") {
            size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? n : end;
            continue;
        }
        size_t start = i;
        if (text[i] == '"') {
            size_t end = text.find('"', ++start);
            if (end == std::string_view::npos) {
                end = n;
                NoteTextProblem("ends inside a quoted word");
            }
            tokens_.Add(std::string(text.substr(start, end - start)));
            i = end < n ? end + 1 : n;
            continue;
        }
        while (i < n && !isSeparator(text[i]))
            ++i;
        tokens_.Add(std::string(text.substr(start, i - start)));
    }
}

std::string_view DataStore::FirstToken()
{
    tokenIndex_ = 0;
    const std::string* token = tokens_.GetAt(0);
    return token ? std::string_view(*token) : std::string_view();
}

std::string_view DataStore::NextToken()
{
    if (tokenIndex_ < tokens_.Count())
        ++tokenIndex_;
    const std::string* token = tokens_.GetAt(tokenIndex_);
    return token ? std::string_view(*token) : std::string_view();
}

DataValue DataStore::ParseValue(std::string_view type, std::string_view token, int depth)
{
    if (type == "bool")
        return DataValue::FromBool(token == "true");
    if (type == "int")
        return DataValue::FromInt(parseInt(token));
    if (type == "double")
        return DataValue::FromDouble(parseDouble(token));
    if (type == "string")
        return DataValue::FromString(token);
    if (type == "list")
        return ParseList(token, depth);
    return DataValue::FromBool(false);
}

void DataStore::SkipList(std::string_view first)
{
    // The list readers' grammar without their recursion: a stack of the open
    // lists, each held as its type word, or "" for a mixed list.
    std::vector<std::string> open;
    auto enter = [&](std::string_view token) {
        std::string type = lowerAscii(token);
        if (token == "{") {
            open.emplace_back();
        } else if (isTypeWord(type)) {
            NextToken();
            open.push_back(type);
        }
    };
    enter(first);
    while (!open.empty()) {
        std::string_view token = NextToken();
        if (Exhausted())
            NoteTextProblem("ends inside a list");
        if (Exhausted() || token == "}") {
            open.pop_back();
            continue;
        }
        if (!open.back().empty()) {
            if (open.back() == "list")
                enter(token);
            continue;
        }
        std::string_view value = NextToken();
        if (Exhausted()) {
            NoteTextProblem("ends inside a list");
            open.pop_back();
            continue;
        }
        if (lowerAscii(token) == "list")
            enter(value);
    }
}

DataValue DataStore::ParseList(std::string_view first, int depth)
{
    if (depth >= maxListDepth) {
        SkipList(first);
        return DataValue::FromList(ValueList());
    }
    if (first == "{")
        return ParseMixedList(depth);
    std::string type = lowerAscii(first);
    ValueList items;
    if (!isTypeWord(type)) {
        NoteTextProblem("holds a list of no type " + shownWord(first));
        return DataValue::FromList(std::move(items));
    }
    NextToken();  // the "{" after the type word
    for (;;) {
        std::string_view token = NextToken();
        if (Exhausted()) {
            NoteTextProblem("ends inside a list");
            break;
        }
        if (token == "}")
            break;
        items.Append(ParseValue(type, token, depth + 1));
    }
    return DataValue::FromList(std::move(items));
}

DataValue DataStore::ParseMixedList(int depth)
{
    ValueList items;
    for (;;) {
        std::string_view typeToken = NextToken();
        if (Exhausted())
            NoteTextProblem("ends inside a list");
        if (Exhausted() || typeToken == "}")
            break;
        std::string type = lowerAscii(typeToken);
        std::string_view token = NextToken();
        if (Exhausted()) {
            NoteTextProblem("ends inside a list");
            break;
        }
        if (isTypeWord(type))
            items.Append(ParseValue(type, token, depth + 1));
        else
            NoteTextProblem("holds a list item of no type " + shownWord(typeToken));
    }
    return DataValue::FromList(std::move(items));
}

void DataStore::ParseText(std::string_view text)
{
    textProblem_.clear();
    if (size_t zero = text.find('\0'); zero != std::string_view::npos) {
        NoteTextProblem("holds a zero byte after " + std::to_string(zero) + " bytes, where it is cut");
        text = text.substr(0, zero);
    }
    Tokenize(text);
    std::string section;
    for (std::string_view token = FirstToken(); !Exhausted(); token = NextToken()) {
        std::string word = lowerAscii(token);
        if (word == "section") {
            std::string_view name = NextToken();
            if (Exhausted()) {
                NoteTextProblem("ends inside an entry");
                break;
            }
            section = name;
            continue;
        }
        std::string_view key = NextToken();
        if (Exhausted()) {
            NoteTextProblem("ends inside an entry");
            break;
        }
        std::string_view valueToken = NextToken();
        if (Exhausted()) {
            NoteTextProblem("ends inside an entry");
            break;
        }
        if (!isTypeWord(word))
            NoteTextProblem("holds an entry of no type " + shownWord(token));
        Set(section, key, ParseValue(word, valueToken, 0));
    }
    tokens_.Clear();
    tokenIndex_ = 0;
}

void DataStore::NoteTextProblem(std::string problem)
{
    if (textProblem_.empty())
        textProblem_ = std::move(problem);
}

std::string DataStore::TextForm() const
{
    std::string out;
    for (const DataSection& section : sections_) {
        out += "section ";
        appendName(out, section.name);
        out += "\r\n";
        for (const DataEntry& entry : section.entries) {
            const char* word = dataTypeWord(entry.value.Type());
            if (!word)
                continue;
            out += "\r\n";
            out += word;
            out += ' ';
            appendName(out, entry.key);
            out += ' ';
            appendValue(out, entry.value);
        }
        out += "\r\n\r\n";
    }
    return out;
}
