/*
 * Checks how SetProgramDirectory chooses the working folder from the home variable or, when that
 * is unset, from the executable's location. Each case runs in a child process and answers through
 * its exit code, because the environment and the current folder belong to the whole process.
 */
#include "engine/program_folder.h"
#include "tests/support/testing.h"

#include <cstdlib>
#include <gtest/gtest.h>

using testing_support::runInChild;

TEST(ProgramFolder, IsTheHomeFolderWhenOneIsNamedElseTheExecutablesFolder)
{
    testing_support::TempDir home;
    auto named = runInChild([&] {
        setenv("MIRTHWICK_HOME", home.path().c_str(), 1);
        return SetProgramDirectory() == 1 && std::filesystem::current_path() == home.path() ? 0 : 1;
    });
    EXPECT_EQ(named.exitCode, 0) << named.output;

    auto executable = runInChild([] {
        unsetenv("MIRTHWICK_HOME");
        std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        return SetProgramDirectory() == 1 && std::filesystem::current_path() == folder ? 0 : 1;
    });
    EXPECT_EQ(executable.exitCode, 0) << executable.output;

    auto missing = runInChild([&] {
        setenv("MIRTHWICK_HOME", (home.path() / "gone").c_str(), 1);
        return SetProgramDirectory() == 0 ? 0 : 1;
    });
    EXPECT_EQ(missing.exitCode, 0) << missing.output;

    // A relative home stays right only from the folder it was given in.
    std::filesystem::create_directory(home / "sub");
    auto relative = runInChild([&] {
        // From here "sub" does exist, so the refusal comes from the path being relative and not
        // from a missing folder.
        std::filesystem::current_path(home.path());
        setenv("MIRTHWICK_HOME", "sub", 1);
        return SetProgramDirectory() == 0 && std::filesystem::current_path() == home.path() ? 0 : 1;
    });
    EXPECT_EQ(relative.exitCode, 0) << relative.output;
}
