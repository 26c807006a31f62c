// The settings store that stands in for the system registry: two roots (the
// user's and the machine's), each a tree of keys named by backslash-separated
// paths ("Software\Company\Title\1.0.0\System") holding named, typed values.
// Key and value names are compared without regard to letter case.
//
// Each root is one text file under $XDG_CONFIG_HOME/mirthwick (by default
// ~/.config/mirthwick): "user.settings" and "machine.settings". The machine
// root is only read; writes to it do nothing. A file is rewritten atomically
// (temporary file, fsync, rename), and only when its text changes. In a file
// that is damaged, the lines that read are kept and the others left out, with
// a log line; the damaged file itself is kept: before the first write over
// it, it is copied to "<name>.damaged" (one copy, replacing an older one).
//
// The file:
//
//   MIRTHWICK SETTINGS 1
//   [Software\Dunmorrow Interactive\Jubilorum\1.0.0\System]
//   "Music Volume" binary 50 00 00 00
//   "Language" string "English"
//   "Count" dword 16
//   END
//
// Quoted texts escape '\' as \\, '"' as \" and control bytes as \xHH. A key
// path may not hold control bytes. Lines end in LF (a CR before it is ignored).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Value types, numbered as the registry numbers them.
enum SettingType : std::uint32_t {
    SETTING_STRING = 1,  // text, stored without a terminator
    SETTING_BINARY = 3,  // raw bytes
    SETTING_DWORD = 4,   // a u32
};

struct SettingValue {
    std::uint32_t type = SETTING_BINARY;
    std::string data;  // the raw bytes (a dword as 4 little-endian bytes)
};

class SettingsStore {
public:
    // A store over the given file, read at once. A missing file is an empty
    // store; a damaged one is reported through the log hook.
    SettingsStore(std::filesystem::path file, bool readOnly);

    // Creates the key and every key above it (nothing in a read-only store).
    // False for a path with control bytes.
    bool createKey(std::string_view path);
    // True when the key was created, or a key below it was.
    bool keyExists(std::string_view path) const;
    // The value, or nothing when the key or the value is missing.
    std::optional<SettingValue> query(std::string_view key, std::string_view name) const;
    // Stores the value (creating the key); nothing in a read-only store.
    bool set(std::string_view key, std::string_view name, const SettingValue& value);
    // Writes the file when something changed since the last write; false when
    // the write failed (the old file is then untouched).
    bool flush();

    // The file's text form of the current contents.
    std::string toText() const;
    // Replaces the contents by the text's. Lines that do not read are left
    // out, the others kept; then *error names the first fault (and how many
    // more there were) and false is returned.
    bool loadText(std::string_view text, std::string* error);

    const std::filesystem::path& file() const { return file_; }
    bool damaged() const { return damaged_; }

private:
    struct Value {
        std::string name;
        SettingValue value;
    };
    struct Key {
        std::string path;  // normalised: components joined by one backslash
        std::vector<Value> values;
    };

    Key* findKey(std::string_view normalisedPath);
    const Key* findKey(std::string_view normalisedPath) const;
    Key& addKey(std::string path);
    void logOnce(const std::string& line);

    std::filesystem::path file_;
    bool readOnly_;
    bool dirty_ = false;
    bool damaged_ = false;  // the file on disk did not parse and is not yet kept aside
    bool writeFailureLogged_ = false;
    std::vector<Key> keys_;
};

enum class SettingsRoot { User, Machine };

// The folder of the settings files: $XDG_CONFIG_HOME/mirthwick, or
// $HOME/.config/mirthwick.
std::filesystem::path settingsFolder();
// The process's store of a root, read from its file on first use.
SettingsStore& settingsRoot(SettingsRoot root);

// Where the store reports damaged files and failed writes (one line each,
// without a module tag); by default standard error.
void setSettingsLogHook(void (*hook)(const char* line));

}  // namespace host
