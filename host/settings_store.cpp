/*
 * Keeps a tree of named, typed values in memory and mirrors it to a text file. The constructor
 * reads the file through loadText, which fills keys_ line by line; lookups and changes first bring
 * a path to one form with normalisePath and then search keys_ in order. set and createKey only
 * mark the store dirty, so nothing reaches the disk until flush turns keys_ into text with toText.
 * readOnly_, dirty_ and damaged_ decide what flush does. The methods take no lock, so callers on
 * several threads must order their calls themselves.
 */
#include "host/settings_store.h"

#include "host/paths.h"
#include "host/posix_file.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace host {

namespace {

constexpr std::string_view kHeader = "MIRTHWICK SETTINGS 1";
constexpr std::string_view kEnd = "END";
// A settings file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

void defaultLog(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
}

// Never null, as setSettingsLogHook puts defaultLog in place of a null hook, so logLine calls it
// unchecked. It is a plain pointer without a lock: set the hook before other threads use a store.
void (*logHook)(const char*) = defaultLog;

void logLine(const std::string& line)
{
    logHook(line.c_str());
}

// Folds ASCII letters only and does not ask the locale, so names compare alike everywhere; the
// bytes of UTF-8 sequences must match exactly.
char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Components joined by single backslashes; empty components are dropped.
// Nothing for a path with control bytes.
std::optional<std::string> normalisePath(std::string_view path)
{
    // Example: "\A\\B\" splits into "", "A", "", "B" and "", and gives "A\B". A path of nothing
    // but backslashes gives an empty string, which stands for the root and is not a failure.
    std::string result;
    size_t start = 0;
    // With <= an empty path, or the empty part after a final backslash, gets one more pass; start
    // then becomes size + 1 and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        // toText writes paths without escapes, so a line feed in one would split its key line.
        for (unsigned char c : part)
            if (isControl(c))
                return std::nullopt;
        if (!part.empty()) {
            if (!result.empty())
                result += '\\';
            result += part;
        }
        start = end + 1;
    }
    return result;
}

// True when `key` is `path` or lies below it.
bool isAtOrBelow(std::string_view key, std::string_view path)
{
    // The empty path is the root, and every key lies below it.
    if (path.empty())
        return true;
    if (key.size() < path.size() || !sameName(key.substr(0, path.size()), path))
        return false;
    // The byte after the match must be a separator: "Soft\AB" begins with "Soft\A" but is not
    // below it, while "Soft\A\B" is. Testing for equal length first keeps the index inside the
    // key.
    return key.size() == path.size() || key[path.size()] == '\\';
}

void appendQuoted(std::string& out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // Escaping control bytes keeps each value on one line of the file: a line feed becomes \x0a.
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (isControl(c)) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = foldCase(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a quoted text at `pos`; on success `pos` is just past the closing quote.
bool parseQuoted(std::string_view line, size_t& pos, std::string& out)
{
    // Text is appended to `out`, which may hold a part of it after a failure, so callers pass an
    // empty string and drop it on false.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        char e = line[pos++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 2 <= line.size() && hexDigit(line[pos]) >= 0 && hexDigit(line[pos + 1]) >= 0) {
            // Example: \x0a gives 0 * 16 + 10, a line feed. Exactly two digits are taken, so a
            // further digit in the text is not drawn into the escape.
            out += static_cast<char>(hexDigit(line[pos]) * 16 + hexDigit(line[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

bool parseBinary(std::string_view text, std::string& out)
{
    // "" or "hh hh hh ..."
    size_t pos = 0;
    while (pos < text.size()) {
        if (pos + 2 > text.size())
            return false;
        int high = hexDigit(text[pos]);
        int low = hexDigit(text[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        pos += 2;
        if (pos == text.size())
            break;
        // A space must be followed by another pair: "50 00" gives the bytes 0x50 and 0x00, but "50
        // " fails.
        if (text[pos] != ' ' || pos + 1 == text.size())
            return false;
        ++pos;
    }
    return true;
}

bool parseDword(std::string_view text, std::string& out)
{
    // Ten digits are enough for the largest value, 4294967295, and few enough that the 64-bit sum
    // cannot overflow before the range check.
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    // Lowest byte first, whatever the machine's own order: 16 is stored as the hex bytes 10 00 00
    // 00.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return true;
}

// Undoes the byte order of parseDword. It reads four bytes unchecked; set and parseDword see to it
// that a dword has exactly that many.
std::uint32_t dwordOf(const std::string& data)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    return value;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file, bool readOnly)
    : file_(std::move(file)), readOnly_(readOnly)
{
    std::error_code ec;
    // exists follows links, so is_symlink is asked as well: a link whose target is missing goes on
    // to readRegularFile instead of passing for an empty store.
    if (!std::filesystem::exists(file_, ec) && !std::filesystem::is_symlink(file_, ec))
        return;
    std::string text;
    std::string error;
    if (!readRegularFile(file_.string(), text, kMaxFileSize, &error)) {
        keys_.clear();
        // Makes flush copy the file aside before it writes over it.
        damaged_ = true;
        logLine("Settings file \"" + file_.string() + "\" cannot be read (" + error + "); using the defaults");
    } else if (!loadText(text, &error)) {
        damaged_ = true;
        logLine("Settings file \"" + file_.string() + "\" is damaged (" + error +
                "); the values that read are kept, the others take their defaults");
    }
}

// The pointer leads into keys_ and holds only until the next key is added, which can move the
// vector's contents.
SettingsStore::Key* SettingsStore::findKey(std::string_view normalisedPath)
{
    for (Key& key : keys_)
        if (sameName(key.path, normalisedPath))
            return &key;
    return nullptr;
}

const SettingsStore::Key* SettingsStore::findKey(std::string_view normalisedPath) const
{
    return const_cast<SettingsStore*>(this)->findKey(normalisedPath);
}

// Finds or adds, so a path occurs once in keys_ whatever its letter case, and keeps the spelling
// it was first stored with.
SettingsStore::Key& SettingsStore::addKey(std::string path)
{
    if (Key* key = findKey(path))
        return *key;
    keys_.push_back({std::move(path), {}});
    return keys_.back();
}

bool SettingsStore::createKey(std::string_view path)
{
    std::optional<std::string> normal = normalisePath(path);
    if (!normal)
        return false;
    // Parents get no entry of their own: after "A\B" is stored, keyExists finds "A" through it, so
    // creating "A" adds nothing and leaves dirty_ alone.
    if (readOnly_ || keyExists(*normal))
        return true;
    addKey(std::move(*normal));
    dirty_ = true;
    return true;
}

bool SettingsStore::keyExists(std::string_view path) const
{
    std::optional<std::string> normal = normalisePath(path);
    if (!normal)
        return false;
    // The root exists even in an empty store, where the loop below has nothing to match.
    if (normal->empty())
        return true;
    for (const Key& key : keys_)
        if (isAtOrBelow(key.path, *normal))
            return true;
    return false;
}

std::optional<SettingValue> SettingsStore::query(std::string_view key, std::string_view name) const
{
    std::optional<std::string> normal = normalisePath(key);
    if (!normal)
        return std::nullopt;
    // Needs an entry for this very path. A key that exists only as the parent of another has none,
    // and so no values.
    const Key* found = findKey(*normal);
    if (!found)
        return std::nullopt;
    for (const Value& value : found->values)
        if (sameName(value.name, name))
            return value.value;
    return std::nullopt;
}

bool SettingsStore::set(std::string_view key, std::string_view name, const SettingValue& value)
{
    if (value.type != SETTING_STRING && value.type != SETTING_BINARY && value.type != SETTING_DWORD)
        return false;
    // toText passes the data to dwordOf, which relies on this length.
    if (value.type == SETTING_DWORD && value.data.size() != 4)
        return false;
    std::optional<std::string> normal = normalisePath(key);
    if (!normal)
        return false;
    // Comes after the argument checks, so a bad type or path gives false in either kind of store,
    // while a good call on a read-only one gives true and keeps nothing.
    if (readOnly_)
        return true;
    Key& target = addKey(std::move(*normal));
    dirty_ = true;
    // Replacing in place keeps the value's position in the file and the first spelling of its
    // name.
    for (Value& existing : target.values) {
        if (sameName(existing.name, name)) {
            existing.value = value;
            return true;
        }
    }
    target.values.push_back({std::string(name), value});
    return true;
}

std::string SettingsStore::toText() const
{
    std::string out(kHeader);
    out += '\n';
    for (const Key& key : keys_) {
        out += '[';
        out += key.path;
        out += "]\n";
        for (const Value& v : key.values) {
            appendQuoted(out, v.name);
            switch (v.value.type) {
            case SETTING_STRING:
                out += " string ";
                appendQuoted(out, v.value.data);
                break;
            case SETTING_DWORD:
                out += " dword " + std::to_string(dwordOf(v.value.data));
                break;
            // set and loadText admit three types, so what arrives here is binary. Empty data
            // leaves " binary" with nothing after it, a form loadText accepts in a branch of its
            // own.
            default: {
                static const char hex[] = "0123456789abcdef";
                out += " binary";
                for (unsigned char c : v.value.data) {
                    out += ' ';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
                break;
            }
            }
            out += '\n';
        }
    }
    // The end mark lets loadText tell a whole file from one that was cut short.
    out += kEnd;
    out += '\n';
    return out;
}

bool SettingsStore::loadText(std::string_view text, std::string* error)
{
    keys_.clear();
    dirty_ = false;
    // Points into keys_. Adding a key may move the vector, but current is taken anew from addKey
    // each time, so no old pointer is used.
    Key* current = nullptr;
    bool sawHeader = false;
    bool sawEnd = false;
    size_t lineNumber = 0;
    size_t faults = 0;
    std::string firstFault;
    // A line that does not read is left out; the lines around it still count.
    auto fault = [&](const char* what) {
        if (faults++ == 0)
            firstFault = "line " + std::to_string(lineNumber) + ": " + what;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1) {
            sawHeader = line == kHeader;
            if (sawHeader)
                continue;
            // There is no continue here: the line is then read like any other, so a file that lost
            // its header still yields its keys.
            fault("not a settings file");
        }
        if (line.empty())
            continue;
        if (line == kEnd) {
            if (sawEnd)
                fault("a second END");
            sawEnd = true;
            continue;
        }
        // Such text counts as a fault but is still read as keys and values.
        if (sawEnd)
            fault("text after END");
        if (line.front() == '[') {
            std::optional<std::string> path;
            if (line.size() >= 2 && line.back() == ']')
                path = normalisePath(line.substr(1, line.size() - 2));
            if (!path) {
                // The values below a key that does not read have no key.
                current = nullptr;
                fault("bad key line");
                continue;
            }
            // A key listed twice leads back to its first entry, and the values of both listings
            // are merged.
            current = &addKey(std::move(*path));
            continue;
        }
        if (line.front() != '"') {
            fault("unknown line");
            continue;
        }
        if (!current) {
            fault("value without a key");
            continue;
        }
        size_t at = 0;
        std::string name;
        if (!parseQuoted(line, at, name)) {
            fault("bad value name");
            continue;
        }
        std::string_view rest = line.substr(at);
        SettingValue value;
        bool ok = false;
        if (rest.starts_with(" string ")) {
            // 8 is the length of " string ", so parsing starts at the opening quote. It must stop
            // at the end of the line; anything after the closing quote makes the value bad.
            size_t textAt = 8;
            ok = parseQuoted(rest, textAt, value.data) && textAt == rest.size();
            value.type = SETTING_STRING;
        } else if (rest == " binary") {
            ok = true;
            value.type = SETTING_BINARY;
        } else if (rest.starts_with(" binary ")) {
            ok = rest.size() > 8 && parseBinary(rest.substr(8), value.data);
            value.type = SETTING_BINARY;
        } else if (rest.starts_with(" dword ")) {
            ok = parseDword(rest.substr(7), value.data);
            value.type = SETTING_DWORD;
        }
        if (!ok) {
            fault("bad value");
            continue;
        }
        // Of two values with the same name the later one wins, in the earlier one's place.
        bool replaced = false;
        for (Value& existing : current->values) {
            if (sameName(existing.name, name)) {
                existing.value = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->values.push_back({std::move(name), std::move(value)});
    }
    // After the loop lineNumber is that of the last line, which is where a missing END is
    // reported.
    if (lineNumber == 0)
        fault("empty file");
    else if (!sawEnd)
        fault("cut short (no END line)");
    if (faults == 0)
        return true;
    if (error)
        *error = faults == 1 ? firstFault : firstFault + ", and " + std::to_string(faults - 1) + " more";
    return false;
}

bool SettingsStore::flush()
{
    if (readOnly_ || !dirty_)
        return true;
    std::error_code ec;
    std::filesystem::path folder = file_.parent_path();
    // The error is not looked at: without the folder the write below fails, and that is reported.
    std::filesystem::create_directories(folder, ec);
    std::string error;
    if (damaged_) {
        // The copy must exist before the file is replaced. If it cannot be made, dirty_ and
        // damaged_ stay set and the next flush tries again.
        if (!keepDamagedCopy(file_.string(), &error)) {
            logOnce("Could not keep the damaged settings file \"" + file_.string() + "\" (" + error +
                    "); not writing over it");
            return false;
        }
        logLine("Damaged settings file kept as \"" + file_.string() + ".damaged\"");
        // Cleared before the write because the copy is already made; should the write fail, the
        // next flush does not copy again.
        damaged_ = false;
    }
    if (!writeFileAtomically(file_.string(), toText(), &error)) {
        logOnce("Could not write the settings file \"" + file_.string() + "\": " + error);
        return false;
    }
    // Cleared only after a successful write, so a failed flush leaves the changes pending.
    dirty_ = false;
    return true;
}

// A write that fails once fails at every flush of the run: it is said once.
void SettingsStore::logOnce(const std::string& line)
{
    if (writeFailureLogged_)
        return;
    writeFailureLogged_ = true;
    logLine(line);
}

std::filesystem::path settingsFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts, as the XDG base directory rules ask; an unset, empty or
    // relative value falls through to the home folder.
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "mirthwick";
    return std::filesystem::path(homeFolder()) / ".config" / "mirthwick";
}

SettingsStore& settingsRoot(SettingsRoot root)
{
    // Made once and never destroyed, so that a shut-down from any thread can
    // still use them while the process ends.
    static std::once_flag once;
    static SettingsStore* user = nullptr;
    static SettingsStore* machine = nullptr;
    // Callers that arrive during the first call wait until both files are read. Reading may log,
    // so a log hook has to be set before this to receive those reports.
    std::call_once(once, [] {
        std::filesystem::path folder = settingsFolder();
        user = new SettingsStore(folder / "user.settings", false);
        machine = new SettingsStore(folder / "machine.settings", true);
    });
    return root == SettingsRoot::User ? *user : *machine;
}

void setSettingsLogHook(void (*hook)(const char* line))
{
    logHook = hook ? hook : defaultLog;
}

}  // namespace host
