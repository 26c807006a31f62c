/*
 * Runs named bodies in a fresh copy of the test program. Static ChildCase objects fill a map
 * before main; runChildCase sets the variable and executes the program again, where SetUp finds
 * the name, runs the body and exits with its result.
 */
#include "platform/tests/child_case.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

// A local static is built on first use, so cases can register from other files whatever the order
// of static construction.
std::map<std::string, ChildCaseBody>& cases()
{
    static std::map<std::string, ChildCaseBody> registry;
    return registry;
}

// In a child, runs the named case before any test and ends the process.
class ChildCaseRunner : public testing::Environment {
public:
    void SetUp() override
    {
        const char* name = std::getenv("MW_CHILD_CASE");
        if (!name)
            return;
        auto found = cases().find(name);
        // _exit writes out no stdio buffers, so a body must flush what it prints.
        std::fflush(nullptr);
        _exit(found == cases().end() ? 126 : found->second());
    }
};

testing::Environment* const runner = testing::AddGlobalTestEnvironment(new ChildCaseRunner);

}  // namespace

ChildCase::ChildCase(const char* name, ChildCaseBody body)
{
    cases()[name] = body;
}

testing_support::ChildResult runChildCase(const std::string& name, const std::vector<std::string>& environment,
                                          const std::string& asanOptions)
{
    return testing_support::runInChild([&] {
        setenv("MW_CHILD_CASE", name.c_str(), 1);
        // putenv keeps the pointer, so the strings must live until execl.
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        options += ":handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0";
        if (!asanOptions.empty())
            options += ":" + asanOptions;
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        execl("/proc/self/exe", "child", "--gtest_brief=1", static_cast<char*>(nullptr));
        return 127;
    });
}
