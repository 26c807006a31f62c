/*
 * Fills each framework hook with an empty function, so calls need no null check.
 */
#include "gameplay/framework_services.h"

namespace {
void nothing() {}
}  // namespace

FrameworkServices frameworkServices = {
    .AddSearchPath = [](const char*) {},
    .CreateResourceManager = nothing,
    .SetResourcePixelFormat = [](i32) {},
    .DeleteResourceManager = nothing,
};
