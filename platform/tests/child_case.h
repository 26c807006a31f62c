// Cases that must run in a fresh process of their own: this test program is
// executed again with MW_CHILD_CASE naming the case, and with the sanitizers
// told to leave the crash signals to the program's own handler.
#pragma once

#include "tests/support/testing.h"

#include <string>
#include <vector>

using ChildCaseBody = int (*)();

struct ChildCase {
    ChildCase(const char* name, ChildCaseBody body);
};

// Defines a case body: CHILD_CASE(BadWrite) { ...; return 0; }
#define CHILD_CASE(name)                                   \
    static int name##ChildBody();                          \
    static const ChildCase name##ChildCase(#name, name##ChildBody); \
    static int name##ChildBody()

// Runs the case with the given extra "NAME=value" environment entries (and
// extra sanitizer options) and returns its exit status and output.
testing_support::ChildResult runChildCase(const std::string& name, const std::vector<std::string>& environment = {},
                                          const std::string& asanOptions = "");
