/*
 * Checks the settings read from environment variables, and openUrl, which passes a web address to
 * xdg-open. The openUrl tests write a shell script named xdg-open into a temporary directory and
 * put that first in PATH, so no browser starts and the script decides what happens: it records its
 * arguments or ends with a chosen code.
 */
#include "host/launch_settings.h"
#include "host/tests/net_testing.h"
#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace host {
namespace {

using testing_support::ScopedEnv;

TEST(LaunchSettings, ComeFromTheEnvironment)
{
    // An unset mode and an unknown word both give no settings at all. The later objects set the
    // same variable over the earlier ones and are destroyed in reverse order.
    ScopedEnv mode("MIRTHWICK_LOBBY", nullptr);
    EXPECT_FALSE(readLaunchSettings());
    ScopedEnv other("MIRTHWICK_LOBBY", "maybe");
    EXPECT_FALSE(readLaunchSettings());
    ScopedEnv join("MIRTHWICK_LOBBY", "join");
    ScopedEnv address("MIRTHWICK_ADDRESS", "127.0.0.1:40300");
    ScopedEnv player("MIRTHWICK_PLAYER", "Bea");
    ScopedEnv session("MIRTHWICK_SESSION", nullptr);
    const auto s = readLaunchSettings();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->createSession);
    EXPECT_EQ(s->address, "127.0.0.1:40300");
    EXPECT_EQ(s->playerName, "Bea");
    // An unset name reads as an empty string and does not make the settings fail.
    EXPECT_EQ(s->sessionName, "");
}

TEST(OpenUrl, RefusesAnythingButWebAddresses)
{
    // "httpx" shows that the scheme is compared whole, and "-help" would reach xdg-open as an
    // option.
    for (const char* url : {"", "ftp://host/x", "file:///etc/passwd", "javascript:alert(1)", "-help",
                            "http://host/a b", "http://host/\n", "httpx://host", "mailto:a@b"})
        EXPECT_FALSE(openUrl(url)) << url;
}

// xdg-open gets the address as its one argument, as it stands: nothing in it
// is read by a shell.
TEST(OpenUrl, HandsTheAddressToXdgOpenAsItsOneArgument)
{
    testing_support::TempDir bin;
    const auto record = bin / "argv";
    {
        std::ofstream script(bin / "xdg-open");
        // The script writes under another name and then renames the file, so once the record
        // exists it is complete. The wait below looks for nothing but its existence.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\n"
               << "mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
    // The scheme counts in upper case too. A shell reading the rest would end the command at the
    // semicolon and run what follows.
    const std::string url = "HTTPS://lobby.invalid/asp/mirthredir.asp?a=1;touch${IFS}x&b=$(id)`id`";
    ASSERT_TRUE(openUrl(url));
    ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(record); }));
    EXPECT_EQ(testing_support::readFile(record), "1|" + url);
}

// An xdg-open that finds no browser ends with a code of its own: the page
// was not opened, and the caller hears so.
TEST(OpenUrl, FailsWhenXdgOpenFindsNoBrowser)
{
    // The last script kills itself, so it ends by a signal and has no exit code.
    for (const char* exit : {"exit 3", "exit 4", "kill -9 $$"}) {
        SCOPED_TRACE(exit);
        testing_support::TempDir bin;
        {
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\n" << exit << "\n";
        }
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
        EXPECT_FALSE(openUrl("https://lobby.invalid/asp/mirthredir.asp"));
    }
    // Here PATH holds no xdg-open at all, so there is nothing to start.
    testing_support::TempDir empty;
    ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(openUrl("https://lobby.invalid/asp/mirthredir.asp"));
}

}  // namespace
}  // namespace host
