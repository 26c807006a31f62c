/*
 * Takes a named lock in this process and asks for it again from a child process, which must find
 * it held until the parent releases it.
 */
#include "host/instance_lock.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(InstanceLock, IsHeldAgainstOtherProcessesUntilReleased)
{
    testing_support::TempDir runtime;
    // The lock is a file in this directory, so a fresh one keeps the test apart from programs that
    // are running.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    auto tryInChild = [] {
        return testing_support::runInChild([] {
            host::releaseInstanceLock();  // the parent's lock stays: it is the parent's open file
            // The answer travels back as the child's exit code.
            return static_cast<int>(host::takeInstanceLock("Lock_Test"));
        }).exitCode;
    };

    ASSERT_EQ(host::takeInstanceLock("Lock_Test"), host::InstanceLock::Taken);
    EXPECT_TRUE(std::filesystem::exists(runtime / "Lock_Test"));
    EXPECT_EQ(host::takeInstanceLock("Lock_Test"), host::InstanceLock::Taken);  // this process holds it
    EXPECT_EQ(tryInChild(), static_cast<int>(host::InstanceLock::Held));
    host::releaseInstanceLock();
    EXPECT_EQ(tryInChild(), static_cast<int>(host::InstanceLock::Taken));
    unsetenv("XDG_RUNTIME_DIR");
}
