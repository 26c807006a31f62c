// Test helpers for the loaders: a temporary data folder that the data-file
// lookup resolves names in, and that unloads the level when it goes.
#pragma once

#include "engine/loader_hooks.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/bytes.h"

#include <string>

class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Writes a file into the folder and returns its path.
    std::string write(const std::string& name, const forge::Bytes& bytes) const;
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    testing_support::TempDir dir_;
    testing_support::ScopedOverride<LoaderHooks> hooks_{loaderHooks};
};

// Bytes with a stored u32 at `at` replaced.
forge::Bytes withU32(forge::Bytes bytes, size_t at, u32 value);
