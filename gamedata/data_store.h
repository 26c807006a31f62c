// The typed data store: named sections of keyed values, kept in the order
// they were made, loaded from and saved to one file in a text form or a
// binary form. Everything the game remembers beyond the running frame lives in
// such stores: per-player data, level snapshots, save slots, level counts,
// high scores, and what the game objects remember.
#pragma once

#include "engine/file_object.h"
#include "gamedata/data_value.h"
#include "gamedata/indexed_list.h"
#include "gamedata/string_list.h"

#include <string>
#include <string_view>

struct DataEntry {
    std::string key;
    DataValue value;
};

struct DataSection {
    std::string name;
    IndexedList<DataEntry> entries;
};

class DataStore {
public:
    // The store's file is directory + "\" + file name.
    DataStore(std::string_view directory, std::string_view fileName);
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // The virtual operations, in their table order.
    virtual ~DataStore();
    virtual void SetDir(std::string_view directory);
    virtual void SetFile(std::string_view fileName);
    virtual const char* GetDir() const;
    virtual const char* GetFile() const;
    // The stored value (section and key found without regard to case), or
    // the default itself. The reference stays good until the entry's section
    // is removed or the store is cleared; a Set of that entry changes it.
    virtual const DataValue& Get(std::string_view section, std::string_view key, const DataValue& defaultValue) const;
    // Stores a copy: replaces the entry found without regard to case (keeping
    // its name as first given), or appends it, making the section if needed.
    virtual void Set(std::string_view section, std::string_view key, const DataValue& value);
    virtual bool LoadText(bool clear);
    virtual bool LoadBinary(bool clear);
    virtual bool SaveText();
    virtual bool SaveBinary();
    // The binary form at the file's position; false only when a write failed.
    virtual bool WriteBinary(File& file);
    // Merges one binary form read from the file's position through Set. A
    // damaged form stops the read: what came before it stays, the result is false.
    virtual bool ReadBinary(File& file);
    // Merges a text-form file; false when it cannot be read or is empty.
    virtual bool ReadTextFile(std::string_view path);
    virtual bool ReadBinaryFile(std::string_view path);
    // Writes the text form; false when the file cannot be written, the old
    // file then staying as it was.
    virtual bool WriteFile(std::string_view path);
    virtual bool WriteBinaryFile(std::string_view path);
    // Clears the store and reads another text file of its directory.
    virtual bool LoadTextFrom(std::string_view name);

    // True when both exist; an index is -1 when absent.
    bool Locate(std::string_view section, std::string_view key, i32& sectionIndex, i32& entryIndex) const;
    // The first section with exactly this name, or null.
    DataSection* FindSection(std::string_view name);
    // Removes the first section with exactly this name and all its entries.
    void RemoveSection(std::string_view name);
    // Removes every section; the names stay.
    void Clear();

    const IndexedList<DataSection>& Sections() const { return sections_; }
    std::string Path() const;

    // The text form without its file: ParseText merges a file's text (up to
    // any zero byte), TextForm gives what WriteFile writes.
    void ParseText(std::string_view text);
    std::string TextForm() const;
    // The first sign of damage that the last text read showed, as words to
    // follow the file's name ("ends inside a quoted word"); "" when it read
    // as the writer writes. What could be read is stored all the same.
    const std::string& TextProblem() const { return textProblem_; }

private:
    void Tokenize(std::string_view text);
    std::string_view FirstToken();
    std::string_view NextToken();
    bool Exhausted() const { return tokenIndex_ >= tokens_.Count(); }
    DataValue ParseValue(std::string_view type, std::string_view token, int depth);
    DataValue ParseList(std::string_view first, int depth);
    DataValue ParseMixedList(int depth);
    void SkipList(std::string_view first);
    void NoteTextProblem(std::string problem);

    std::string directory_;
    std::string fileName_;
    IndexedList<DataSection> sections_;
    StringList tokens_;  // the words of a text file while it is read
    i32 tokenIndex_ = 0;
    std::string textProblem_;
};
