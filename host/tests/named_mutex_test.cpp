/*
 * Checks that a named mutex belongs to the first process that creates it and is free again once
 * that process has ended. Every creation runs in a child process, so that its end releases the
 * name, and the child's exit code tells the parent which step failed, 0 meaning none. The fixture
 * points XDG_RUNTIME_DIR at a temporary folder, where two tests plant a link or a file under a
 * mutex's name and expect creation to fail.
 */
#include "host/named_mutex.h"

#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using host::NamedMutex;
using testing_support::runInChild;

namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    testing_support::TempDir runtime;
    // Must stay below runtime, whose path it reads while the fixture is being built.
    testing_support::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().string()};
};

int created(const char* name) { return host::createNamedMutex(name) == NamedMutex::Created ? 0 : 1; }

TEST_F(NamedMutexTest, TheFirstCreatorHoldsItUntilItEnds)
{
    auto holder = runInChild([] {
        if (host::createNamedMutex("TestMutex") != NamedMutex::Created)
            return 1;
        // Another creation, here or in another process, finds it.
        if (host::createNamedMutex("TestMutex") != NamedMutex::AlreadyExists)
            return 2;
        auto other = runInChild([] { return host::createNamedMutex("TestMutex") == NamedMutex::AlreadyExists ? 0 : 3; });
        if (other.exitCode != 0)
            return 3;
        return created("OtherMutex") == 0 ? 0 : 4;
    });
    EXPECT_EQ(holder.exitCode, 0) << holder.output;

    // Its holder is gone.
    EXPECT_EQ(runInChild([] { return created("TestMutex"); }).exitCode, 0);
}

TEST_F(NamedMutexTest, ALinkInItsPlaceIsNotFollowed)
{
    // Left missing on purpose: a creation that followed the link would make this file, and the
    // last check would find it.
    std::filesystem::path target = runtime / "target";
    std::filesystem::create_symlink(target, runtime / "LinkedMutex");
    EXPECT_EQ(runInChild([] { return host::createNamedMutex("LinkedMutex") == NamedMutex::Failed ? 0 : 1; }).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(NamedMutexTest, AFileOfAnotherUserIsNotOurs)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give a file away";
    testing_support::writeFile(runtime / "ForeignMutex", "");
    ASSERT_EQ(::chown((runtime / "ForeignMutex").c_str(), 65534, 65534), 0);
    EXPECT_EQ(runInChild([] { return host::createNamedMutex("ForeignMutex") == NamedMutex::Failed ? 0 : 1; }).exitCode, 0);
}

}  // namespace
