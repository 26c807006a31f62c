/*
 * Keeps sections of keyed values in memory and moves them to and from one file. Get and Set both
 * find entries through Locate. Loading reads the whole file and hands it to ParseText or
 * ReadBinary, and saving builds the complete form in memory before writeStoredFile gets it. The
 * Load and Save methods without a name work on Path().
 */
#include "gamedata/data_store.h"

#include "engine/ascii_case.h"
#include "gamedata/stored_file.h"
#include "host/paths.h"
#include "platform/log.h"

DataStore::DataStore(std::string_view directory, std::string_view fileName)
    : directory_(directory), fileName_(fileName)
{
}

DataStore::~DataStore() = default;

void DataStore::SetDir(std::string_view directory) { directory_ = directory; }
void DataStore::SetFile(std::string_view fileName) { fileName_ = fileName; }
const char* DataStore::GetDir() const { return directory_.c_str(); }
const char* DataStore::GetFile() const { return fileName_.c_str(); }
std::string DataStore::Path() const { return directory_ + "\\" + fileName_; }

bool DataStore::Locate(std::string_view section, std::string_view key, i32& sectionIndex, i32& entryIndex) const
{
    // Set relies on the half-found result: a section index with entry index -1 means only the
    // entry is missing.
    sectionIndex = entryIndex = -1;
    for (i32 s = 0; s < sections_.Count(); ++s) {
        DataSection* found = sections_.GetAt(s);
        if (!equalsIgnoringCase(found->name, section))
            continue;
        sectionIndex = s;
        for (i32 e = 0; e < found->entries.Count(); ++e) {
            if (equalsIgnoringCase(found->entries.GetAt(e)->key, key)) {
                entryIndex = e;
                return true;
            }
        }
        // Only the first section of that name is searched; a later one differing in case is not
        // reached.
        return false;
    }
    return false;
}

const DataValue& DataStore::Get(std::string_view section, std::string_view key, const DataValue& defaultValue) const
{
    i32 s, e;
    // The default comes back by reference, so a caller passing a temporary must not keep the
    // result beyond that statement.
    if (!Locate(section, key, s, e))
        return defaultValue;
    return sections_.GetAt(s)->entries.GetAt(e)->value;
}

void DataStore::Set(std::string_view section, std::string_view key, const DataValue& value)
{
    i32 s, e;
    if (Locate(section, key, s, e)) {
        sections_.GetAt(s)->entries.GetAt(e)->value.Assign(value);
        return;
    }
    // Locate left s at -1, so the section itself is missing. A negative index from Append is
    // treated as failure and the value is not stored.
    if (s < 0) {
        s = sections_.Append(DataSection{std::string(section), {}});
        if (s < 0)
            return;
    }
    sections_.GetAt(s)->entries.Append(DataEntry{std::string(key), value});
}

DataSection* DataStore::FindSection(std::string_view name)
{
    for (DataSection& section : sections_)
        if (section.name == name)
            return &section;
    return nullptr;
}

void DataStore::RemoveSection(std::string_view name)
{
    i32 index = 0;
    for (const DataSection& section : sections_) {
        if (section.name == name) {
            // Returns at once, because the removal changes the list this loop is walking.
            sections_.RemoveAt(index);
            return;
        }
        ++index;
    }
}

void DataStore::Clear() { sections_.Clear(); }

bool DataStore::LoadText(bool clear)
{
    // Clearing comes before the read, so a failed load leaves the store empty. Without it the
    // file's entries are merged over the present ones.
    if (clear)
        Clear();
    return ReadTextFile(Path());
}

bool DataStore::LoadBinary(bool clear)
{
    if (clear)
        Clear();
    return ReadBinaryFile(Path());
}

bool DataStore::SaveText() { return WriteFile(Path()); }

bool DataStore::SaveBinary()
{
    // The log names the file that is written, in the user folder.
    const std::string written = host::pathForWriting(Path());
    logPrintf("Saving to %s", written.empty() ? Path().c_str() : written.c_str());
    return WriteBinaryFile(Path());
}

bool DataStore::LoadTextFrom(std::string_view name)
{
    // fileName_ is not changed, so a later save still goes to the store's own file.
    Clear();
    return ReadTextFile(directory_ + "\\" + std::string(name));
}

bool DataStore::ReadTextFile(std::string_view path)
{
    // Cleared first, so that a file that cannot be read does not show the previous file's problem.
    textProblem_.clear();
    std::string text;
    if (!readWholeFile(std::string(path), text) || text.empty())
        return false;
    ParseText(text);
    return true;
}

bool DataStore::WriteFile(std::string_view path)
{
    logPrintf("WriteFile");
    return writeStoredFile(std::string(path), TextForm());
}

bool DataStore::ReadBinaryFile(std::string_view path)
{
    std::string bytes;
    if (!readWholeFile(std::string(path), bytes) || bytes.empty())
        return false;
    MemFile file(bytes.data(), bytes.size());
    return ReadBinary(file);
}

bool DataStore::WriteBinaryFile(std::string_view path)
{
    MemFile file;
    WriteBinary(file);
    const std::vector<u8>& bytes = file.Bytes();
    return writeStoredFile(std::string(path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
