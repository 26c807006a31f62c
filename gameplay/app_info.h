// The game's application record, which the platform reads at start-up.
#pragma once

#include "platform/startup.h"

extern const AppInfo GameAppInfo;
