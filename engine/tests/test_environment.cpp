// Every test program of the engine runs with the memory pool set up, as the
// game does. The placeholder pool of the platform cannot free its sub-pools,
// so their blocks are not reported as leaks.
#include "platform/memory.h"
#include "platform/startup.h"

#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:memPoolAlloc\nleak:memPoolReserve\nleak:memPoolFindSpace\n";
}

namespace {

const AppInfo testApp = {"Mirthwick", "1.0", "1", "", 0, 32u << 20, "", "", "", 0, "", "mirthwick", "", 0, "", nullptr};

class PoolEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!platformAppInfo)
            platformAppInfo = &testApp;
        memInit();
    }
    void TearDown() override { memShutdown(); }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new PoolEnvironment);

}  // namespace
