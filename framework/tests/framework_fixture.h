// What the framework's tests share: the game's two folders in temporary
// folders, and the drive manager's state (search folders, filter, mounts,
// default package, clock, loose files) put back after each test.
#pragma once

#include "framework/drive_manager.h"
#include "framework/manager.h"
#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/bytes.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace framework_testing {

// The game's filter: "stem:Xname" is the package "stem.a" for the letter A,
// "stem.res" for I and W, "stem" for any other, and the entry "Xname".
inline bool resolveResourceName(char* name, char* entry)
{
    char* colon = std::strchr(name, ':');
    if (!colon)
        return false;
    *colon = '\0';
    std::strncpy(entry, colon + 1, KGDRIVE_NAME_BUFFER - 1);
    entry[KGDRIVE_NAME_BUFFER - 1] = '\0';
    if (!*entry)
        return false;
    const char letter = static_cast<char>(entry[0] | 0x20);
    const char* extension = letter == 'a' ? ".a" : letter == 'i' || letter == 'w' ? ".res" : "";
    if (std::strlen(name) + std::strlen(extension) >= KGDRIVE_NAME_BUFFER)
        return false;
    std::strcat(name, extension);
    return true;
}

class FrameworkTest : public ::testing::Test {
protected:
    FrameworkTest()
        : home_("MIRTHWICK_HOME", (program_.path()).string()), data_("XDG_DATA_HOME", (user_.path()).string()),
          drive_(KGDriveManager::Instance()), paths_(drive_.SearchPaths()), filter_(drive_.GetFilter()),
          clock_(drive_.m_clock), loose_(KGDriveLooseFiles()), manager_(theKGManager)
    {
        drive_.UnmountAll();
    }

    ~FrameworkTest() override
    {
        drive_.UnmountAll();
        drive_.SetSearchPaths(paths_);
        drive_.SetFilter(filter_);
        drive_.m_clock = clock_;
        drive_.m_defaultPackage.clear();
        KGDriveSetLooseFiles(loose_);
        theKGManager = manager_;
    }

    // A file of the program folder, where the game finds its data.
    std::filesystem::path ProgramFile(const std::string& name) const { return program_ / name; }
    void WriteProgramFile(const std::string& name, const forge::Bytes& bytes) const
    {
        testing_support::writeFile(program_ / name, std::string(bytes.begin(), bytes.end()));
    }
    const std::filesystem::path& ProgramFolder() const { return program_.path(); }
    const std::filesystem::path& UserFolder() const { return user_.path(); }

    KGDriveManager& Drive() { return drive_; }

private:
    testing_support::TempDir program_, user_;
    testing_support::ScopedEnv home_, data_;
    KGDriveManager& drive_;
    std::vector<std::string> paths_;
    KGDriveFilter filter_;
    std::time_t (*clock_)();
    bool loose_;
    KGManager* manager_;
};

// A framework manager of the kind Base (KGManager, or the game's resource
// manager) that keeps the reports it is given.
template <typename Base>
class ReportKeeping : public Base {
public:
    void Warning(const char* format, ...) override MW_PRINTF(2, 3)
    {
        va_list args;
        va_start(args, format);
        Keep(format, args);
        va_end(args);
    }
    void Fatal(const char* format, ...) override MW_PRINTF(2, 3)
    {
        va_list args;
        va_start(args, format);
        Keep(format, args);
        va_end(args);
    }
    std::vector<std::string> reports;

private:
    void Keep(const char* format, va_list args)
    {
        char text[1000];
        std::vsnprintf(text, sizeof text, format, args);
        reports.push_back(text);
    }
};

// Keeps the reports that the framework code makes while it lives.
using ReportKeeper = ReportKeeping<KGManager>;

}  // namespace framework_testing
