// What the dumpers of the engine's data files share: the lookup of the data
// names that a file refers to, and the JSON of the records they print.
#pragma once

#include "engine/level_header.h"
#include "engine/loader_hooks.h"
#include "engine/property_list.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/json.h"

#include <string>

struct Animation;
struct AudSample;

namespace forge {

// While it lives, the data files that the loaders ask for are found in the
// folder of `path`, and the name `ownName` (as "Stem.res") is `path` itself;
// the loaders read the files alone, without the game's objects and train
// tracks. Unloads everything the loaders loaded when it goes.
class DumpFolder {
public:
    DumpFolder(const std::string& path, const std::string& ownName);
    ~DumpFolder();
    DumpFolder(const DumpFolder&) = delete;
    DumpFolder& operator=(const DumpFolder&) = delete;

private:
    testing_support::ScopedOverride<LoaderHooks, TrainTrackHooks> keep_{loaderHooks, trainTrackHooks};
};

std::string fileStem(const std::string& path);
bool hasExtension(const std::string& path, const char* extension);  // any case, with the dot

// The first 82 bytes of the file as a header; false when it is shorter.
bool readLevelHeader(const std::string& path, LevelHeader& header);
void writeLevelHeader(JsonWriter& json, const LevelHeader& header);

void writeProperties(JsonWriter& json, const PropertyList& list);
// "library\animation" of a loaded animation.
std::string animationFullName(const Animation* animation);
// "library\sound" of a loaded sample, or "" for none.
std::string soundFullName(const AudSample* sample);

// Where the first token of a text lies, after blanks, commas and lines of
// "//" comments; npos when the text ends first.
size_t firstTokenAt(const std::string& text);

// Prints the loader's failure to standard error; returns the exit code 1.
int reportFailure(const std::string& loader, long code, const std::string& message);

}  // namespace forge
