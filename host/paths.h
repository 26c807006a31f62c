// The game's two folders and how its Windows-style names are found in them.
//
// The program folder holds the game's data and is only read: it is the
// folder named by $MIRTHWICK_HOME, or else the executable's folder. The user
// folder, $XDG_DATA_HOME/mirthwick (by default ~/.local/share/mirthwick),
// takes everything the program writes; it is made on the first write.
//
// A name may use backslashes or slashes. Each of its components is matched
// without regard to letter case (an exact match wins), so that
// "LEVELS\Bridge1.LVL" finds "levels/bridge1.lvl". A relative name is looked
// up in the user folder first and then in the program folder, so the game's
// code sees one current folder; a relative name that is written goes to the
// user folder. An absolute name stays where it points (tests and tools use
// them), with its components matched the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The running executable's full path (from /proc/self/exe), or "" when
// unknown.
std::string executablePath();
std::string programFolder();
std::string userFolder();
// The user's home: $HOME when it is an absolute path, else the account's
// home folder.
std::string homeFolder();

// The existing file or folder that name stands for, or "" when there is none.
std::string findPath(std::string_view name);

// Where a file created under name goes, or "" when it cannot be created
// (a missing folder in the name, or no user folder). An existing file whose
// name differs only in letter case is reused. For a relative name the user
// folder is made, and so is any folder of the name that exists in the
// program folder but not yet in the user folder.
std::string pathForWriting(std::string_view name);

// Replaces the file named by name (resolved as pathForWriting does) with
// bytes, safely: they go to a temporary file ".mw-PID-N.tmp" beside it, which
// is flushed to the disk and renamed over the old one, and then the folder is
// flushed. A file that already holds exactly these bytes is not written
// again. On failure *error (when given) says why; the old file is then left
// as it was and no temporary file remains, except when only the flush of the
// folder failed: the new file is in place then, but not known to be on the
// disk.
bool writeFileAtomically(std::string_view name, std::string_view bytes, std::string* error = nullptr);

// The steps of writeFileAtomically, for tests that stop a writer between
// them: the hook is called after each one (null: none).
enum class WriteStep { Created, Written, Flushed, Renamed, FolderFlushed };
void setWriteStepHook(void (*hook)(WriteStep step));

// Removes the temporary files of writeFileAtomically that a process which no
// longer runs left behind in folder and the folders below it (a writer
// killed before its rename); returns how many went.
int removeStaleTemporaryFiles(const std::string& folder);

// Keeps a copy of a damaged stored file beside it as "<path>.damaged",
// replacing an older copy, so that the next write over the file does not
// lose it. True when the copy was made (or there was no file).
bool keepDamagedCopy(const std::string& path, std::string* error = nullptr);

// Whether the user folder can be written: made when missing, and checked.
// *error says why not.
bool userFolderWritable(std::string* error);

// Turns a file name taken from data into a relative name that stays inside
// the one current folder, written with slashes: "." and empty components go,
// ".." may climb back no further than the folder, and an absolute name is
// kept only when it lies inside the program folder. Nothing (nullopt) for a
// name that would leave the folder, names nothing, or holds a drive letter
// (also one that only ".." steps bring to the front) or a NUL.
std::optional<std::string> confineToFolder(std::string_view name);

}  // namespace host
