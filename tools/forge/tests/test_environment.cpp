// Every test of forge runs with the memory pool set up, as the game does.
#include "tests/support/engine_pool.h"

#include <gtest/gtest.h>

namespace {

class PoolEnvironment : public ::testing::Environment {
public:
    void SetUp() override { startEnginePool(); }
    void TearDown() override { memShutdown(); }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new PoolEnvironment);

}  // namespace
