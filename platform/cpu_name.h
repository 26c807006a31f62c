// How the processor check names the processor it found.
#pragma once

#include "platform/types.h"

#include <string>

enum : u8 { COPROCESSOR_NONE = 0, COPROCESSOR_PRESENT = 1, COPROCESSOR_287 = 2, COPROCESSOR_387 = 3 };

// The maker's name ("Intel ") and the processor's ("Pentium II processor "),
// as they precede "found" in the log; vendorId is CPUID's 12 characters.
std::string cpuProcessorName(const char* vendorId, u32 family, u32 model, bool mmx, u8 coprocessor);
